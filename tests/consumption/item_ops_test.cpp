/*
 * Tests building the consumption lines of a member's bill in fy_xhmxlsb. It covers line price from
 * the member's product or service factor, cost and amount, reminder dates, reversal lines, line
 * changes, goods search, and the bill total. The helpers give a member 8001 with level 例卡 and
 * factors 0.8 for products and 0.9 (or none) for services, and pick out the single line a test
 * expects.
 */
#include "consumption_fixture.h"

namespace {

// The product factor is fixed at 0.8, and the service factor is optional so a test can pass none.
ItemMember exampleMember(TestWorld& w, std::optional<double> service = 0.9) {
    ItemMember m = itemMember(w, "8001");
    m.fydj = "例卡";
    m.factors = {0.8, service};
    return m;
}

// Checks there is exactly one line and returns an empty Row when there is none, so the callers'
// value() calls read empty values instead of failing outright.
Row onlyLine(TestWorld& w) {
    const auto lines = itemLines(w.db);
    EXPECT_TRUE(lines.ok());
    EXPECT_EQ(lines->size(), 1);
    return lines->isEmpty() ? Row() : lines->first();
}

} // namespace

// 例品 at price 100 with factor 0.8 gives zhdj 80. Two units give hjje 160 and cost 80. 例服 with an
// empty quantity is taken as 1 and priced 60 × 0.9 = 54.
TEST(ItemLines, ProductsTakeTheProductFactorServicesTheServiceFactor) {
    TestWorld w(true);
    addExampleLevelAndProduct(w);
    const ItemMember m = exampleMember(w);
    addGoods(w, m, "例品", "2");
    Row line = onlyLine(w);
    EXPECT_DOUBLE_EQ(line.value("zzl").toDouble(), 0.8);
    EXPECT_DOUBLE_EQ(line.value("zhdj").toDouble(), 80);
    EXPECT_DOUBLE_EQ(line.value("hjje").toDouble(), 160);
    EXPECT_DOUBLE_EQ(line.value("cbje").toDouble(), 80);
    EXPECT_EQ(line.value("pzhm").toString(), "");
    EXPECT_EQ(line.value("ygtcfs").toString(), "无提成");
    EXPECT_EQ(line.value("fydj").toString(), "例卡");
    EXPECT_EQ(line.value("czy").toString(), "admin");

    w.db.exec("delete from fy_xhmxlsb");
    addGoods(w, m, "例服", "");
    line = onlyLine(w);
    EXPECT_DOUBLE_EQ(line.value("sl").toDouble(), 1);
    EXPECT_DOUBLE_EQ(line.value("hjje").toDouble(), 54);
}

// With no service factor the service is charged its full 60. With no product factor, a product
// line is refused before the quantity is even checked, so only the service line is stored.
TEST(ItemLines, AnEmptyServiceFactorIsFullPriceAndAnEmptyProductFactorRefuses) {
    TestWorld w(true);
    addExampleLevelAndProduct(w);
    ItemMember m = exampleMember(w, std::nullopt);
    addGoods(w, m, "例服");
    EXPECT_DOUBLE_EQ(onlyLine(w).value("zhdj").toDouble(), 60);

    m.factors.product.reset();
    const auto product = goodsByName(w.db, "例品").value().value();
    EXPECT_FALSE(addLine(w.services, m, product, "1", LineKind::Sale).ok());
    EXPECT_FALSE(addLine(w.services, m, product, "1.2.3", LineKind::Sale).ok());
    EXPECT_EQ(w.count("fy_xhmxlsb"), 1);
}

// 面部护理 gets a reminder 30 days after 2024-03-05 (2024-04-04) and is marked for reminding. 保湿面霜 and
// the reversal line get the 720-day default and are not marked.
TEST(ItemLines, ReminderDateFollowsTheGoodsIntervalExceptOnReversals) {
    TestWorld w(true);
    const ItemMember m = itemMember(w, "8001");
    addGoods(w, m, "面部护理");
    addGoods(w, m, "保湿面霜");
    addGoods(w, m, "面部护理", "1", LineKind::Reversal);
    const auto found = itemLines(w.db);
    const QList<Row> lines = found.value();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(dbDate(lines[0].value("tsrq")), QDate(2024, 4, 4));
    EXPECT_EQ(lines[0].value("sftsjl").toString(), "是");
    EXPECT_EQ(dbDate(lines[1].value("tsrq")), QDate(2024, 3, 5).addDays(720));
    EXPECT_EQ(lines[1].value("sftsjl").toString(), "否");
    EXPECT_EQ(dbDate(lines[2].value("tsrq")), QDate(2024, 3, 5).addDays(720));
    EXPECT_EQ(lines[2].value("sftsjl").toString(), "否");
    EXPECT_EQ(lines[2].value("sfcl").toString(), "否");
}

TEST(ItemLines, ReversalLinesCarryANegativeCost) {
    TestWorld w(true);
    const ItemMember m = itemMember(w, "8001");
    addGoods(w, m, "保湿面霜", "2", LineKind::Reversal);
    const Row line = onlyLine(w);
    // Two units of 保湿面霜 cost 90 each, and the reversal stores −180 while quantity and amount stay
    // positive.
    EXPECT_DOUBLE_EQ(line.value("cbje").toDouble(), -180);
    EXPECT_DOUBLE_EQ(line.value("sl").toDouble(), 2);
    EXPECT_GT(line.value("hjje").toDouble(), 0);
}

TEST(ItemLines, ChangeRecomputesPriceAmountAndCost) {
    TestWorld w(true);
    addExampleLevelAndProduct(w);
    const ItemMember m = exampleMember(w);
    addGoods(w, m, "例服");
    const qlonglong iid = onlyLine(w).value("iid").toLongLong();
    // Price 50 × 0.9 = 45 per unit. Three units give 135, and the cost of 30 is counted again for
    // the new quantity.
    ASSERT_TRUE(changeLine(w.services, m, {iid, "3", "50"}, LineKind::Sale).ok());
    Row line = onlyLine(w);
    EXPECT_DOUBLE_EQ(line.value("sl").toDouble(), 3);
    EXPECT_DOUBLE_EQ(line.value("dj").toDouble(), 50);
    EXPECT_DOUBLE_EQ(line.value("zhdj").toDouble(), 45);
    EXPECT_DOUBLE_EQ(line.value("hjje").toDouble(), 135);
    EXPECT_DOUBLE_EQ(line.value("cbje").toDouble(), 30);
    EXPECT_DOUBLE_EQ(line.value("zzl").toDouble(), 0.9);

    // A reversal line keeps its cost negative.
    w.db.exec("delete from fy_xhmxlsb");
    addGoods(w, m, "例品", "1", LineKind::Reversal);
    const qlonglong rev = onlyLine(w).value("iid").toLongLong();
    // Two units of 例品 give a cost of −80, so the sign comes from the line kind again on change.
    ASSERT_TRUE(changeLine(w.services, m, {rev, "2", "100"}, LineKind::Reversal).ok());
    EXPECT_DOUBLE_EQ(onlyLine(w).value("cbje").toDouble(), -80);
}

TEST(ItemLines, ChangeRefusesWhatIsNotAPriceOrQuantity) {
    TestWorld w(true);
    addExampleLevelAndProduct(w);
    const ItemMember m = exampleMember(w);
    addGoods(w, m, "例服");
    const qlonglong iid = onlyLine(w).value("iid").toLongLong();
    const struct {
        const char* quantity;
        const char* price;
        const char* message;
    } cases[] = {{"2", "", "修改消费单价不能为空"},
                 {"2", "1.2.3", "修改消费单价不是有效的金额：1.2.3"},
                 {"2", "1.234", "修改消费单价不是有效的金额：1.234"},
                 {"1..", "10", "消费数量不是有效的数字：1.."}};
    // An empty price, a price with more than two decimals, or a badly formed quantity is each
    // refused with its own message, and the line keeps hjje 54.
    for (const auto& c : cases) {
        const auto out = changeLine(w.services, m, {iid, c.quantity, c.price}, LineKind::Sale);
        ASSERT_FALSE(out.ok()) << c.price;
        EXPECT_EQ(out.message(), QString::fromUtf8(c.message));
    }
    EXPECT_DOUBLE_EQ(onlyLine(w).value("hjje").toDouble(), 54);
}

TEST(ItemLines, SearchMatchesNamePinyinOrExactCode) {
    TestWorld w(true);
    auto names = [&](const QString& text) {
        QStringList out;
        const auto found = searchGoods(w.db, text);
        for (const Row& r : found.value())
            out << r.value("spmc").toString();
        return out;
    };
    EXPECT_EQ(names("CP001"), QStringList{"保湿面霜"});
    EXPECT_EQ(names("面霜"), QStringList{"保湿面霜"});
    EXPECT_EQ(names("hl"), (QStringList{"面部护理", "祛痘护理"}));
    EXPECT_TRUE(names("CP00").isEmpty());
    EXPECT_TRUE(names("%").isEmpty());
    // The empty text lists all 12 seeded goods. A partial code or "%" matches nothing.
    EXPECT_EQ(names("").size(), 12);
}

TEST(ItemLines, TotalAndEmployeeCoverEveryLine) {
    TestWorld w(true);
    const ItemMember m = itemMember(w, "8001");
    EXPECT_DOUBLE_EQ(itemTotal(w.db).value(), 0);
    addGoods(w, m, "面部护理");
    addGoods(w, m, "保湿面霜", "2");
    // The total sums every line at its factor price: 128 × 0.85 for the service and 180 × 0.95 × 2
    // for the two products.
    EXPECT_NEAR(itemTotal(w.db).value(), 128 * 0.85 + 180 * 0.95 * 2, 1e-9);
    ASSERT_TRUE(setServingEmployee(w.db, "李娜").ok());
    // Setting the serving employee writes the name onto every line in the list.
    EXPECT_EQ(w.count("fy_xhmxlsb", "ygxm='李娜'"), 2);
}
