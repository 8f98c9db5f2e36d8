/*
 * Tests the appointment operations against a TestWorld database. Adding gives each booking a new
 * number at save time, and changing rewrites the one row found by its iid. Invalid input is
 * refused by both add and change before anything is written. Listing builds a paged query filtered
 * by card, name, date range and state. A counter checkout that names an appointment marks it
 * closed. Every test starts from rows written through addAppointment itself, by way of booking and
 * bookOk.
 */
#include <gtest/gtest.h>

#include "consumption/consumption_window.h"
#include "consumption/counter_ops.h"
#include "consumption/item_ops.h"
#include "consumption/settlement_ops.h"
#include "core/session.h"
#include "reminders/appointment_ops.h"
#include "reminders_fixture.h"

namespace {

// Fills every Appointment field from the card: the name is "会员" plus the card, then a fixed phone,
// address and staff name, the given date and time, and state "否" unless one is given.
Appointment booking(const QString& card, const QString& date, const QTime& time = QTime(14, 30),
                    const QString& state = "否") {
    return {card, "会员" + card, "13900001111", "幸福路1号", date, time, "李娜", state};
}

// A failed add is recorded as a non-fatal failure with its message and yields an empty number, so
// the test runs on to its own checks.
QString bookOk(TestWorld& w, const Appointment& a) {
    const Outcome<QString> added = addAppointment(w.services, a);
    EXPECT_TRUE(added.ok()) << added.message().toStdString();
    return added.ok() ? added.value() : QString();
}

TEST(Appointments, NewOnesAreNumberedAtSaveAndNeverRemoveEachOther) {
    TestWorld w;
    const QString first = bookOk(w, booking("8001", "2024-03-06"));
    const QString second = bookOk(w, booking("8001", "2024-03-06", QTime(15, 0)));
    // The number comes from the save, not the booked day. 240305 matches the test clock's today
    // used by the 90-day range below, 001 is the operator number, and the last five digits count
    // up per operator, so the second booking gets 00002.
    EXPECT_EQ(first, "YY24030500100001");
    EXPECT_EQ(second, "YY24030500100002");
    EXPECT_EQ(w.count("x_yyb"), 2);
    // Another operator's counter numbers on its own.
    w.session.operatorNumber = "002";
    // Switching the session's operator to 002 starts that counter at 00001 and adds a third row
    // instead of replacing either.
    EXPECT_EQ(bookOk(w, booking("9009", "2024-03-07")), "YY24030500200001");
    EXPECT_EQ(w.count("x_yyb"), 3);

    const Row row = w.db.row("select * from x_yyb where djh= :d", {{":d", first}}).value();
    EXPECT_EQ(row.value("khkh").toString(), "8001");
    EXPECT_EQ(row.value("khmc").toString(), "会员8001");
    EXPECT_EQ(dbDate(row.value("drq")), QDate(2024, 3, 6));
    EXPECT_EQ(dbDateTime(row.value("yysj")), QDateTime(QDate(2024, 3, 6), QTime(14, 30)));
    EXPECT_EQ(row.value("jsbh").toString(), "");
    EXPECT_EQ(row.value("jsxm").toString(), "李娜");
    EXPECT_EQ(row.value("czy").toString(), "admin");
    EXPECT_EQ(row.value("sfjs").toString(), "否");
}

TEST(Appointments, AChangeKeepsItsRowAndNumberAndTouchesNoOther) {
    TestWorld w;
    const QString first = bookOk(w, booking("8001", "2024-03-06"));
    const QString second = bookOk(w, booking("8002", "2024-03-06"));
    // changeAppointment is keyed by iid, so the row and its djh survive any change to the other
    // fields.
    const qlonglong iid = w.scalar("select iid from x_yyb where djh= :d", {{":d", first}}).toLongLong();
    // Even a change carrying the other appointment's number in its fields changes only its own row.
    ASSERT_TRUE(changeAppointment(w.services, iid, booking("8003", "2024-03-08", QTime(9, 0), "是")).ok());
    EXPECT_EQ(w.count("x_yyb"), 2);
    const Row changed = w.db.row("select * from x_yyb where iid= :i", {{":i", iid}}).value();
    EXPECT_EQ(changed.value("djh").toString(), first);
    EXPECT_EQ(changed.value("khkh").toString(), "8003");
    EXPECT_EQ(dbDate(changed.value("drq")), QDate(2024, 3, 8));
    EXPECT_EQ(changed.value("sfjs").toString(), "是");
    EXPECT_EQ(w.scalar("select khkh from x_yyb where djh= :d", {{":d", second}}).toString(), "8002");

    // The row deleted meanwhile: refused, nothing inserted in its place.
    ASSERT_TRUE(deleteAppointment(w.db, iid).ok());
    // With the row gone the change fails instead of falling back to an insert, leaving only the
    // second booking.
    EXPECT_FALSE(changeAppointment(w.services, iid, booking("8003", "2024-03-08")).ok());
    EXPECT_EQ(w.count("x_yyb"), 1);
}

struct RefusalCase {
    const char* name;
    Appointment appointment;
    const char* message;
    const char* field;
};

class AppointmentRefusals : public ::testing::TestWithParam<RefusalCase> {};

// Each invalid booking must give the same message from add and from change, and add must also name
// the blamed field. Afterwards the table holds only the kept booking, with its number and date
// untouched.
TEST_P(AppointmentRefusals, RefusedBeforeAnythingIsWritten) {
    const RefusalCase& c = GetParam();
    TestWorld w;
    const QString kept = bookOk(w, booking("8001", "2024-03-06"));
    const qlonglong iid = w.scalar("select iid from x_yyb").toLongLong();
    const Outcome<QString> added = addAppointment(w.services, c.appointment);
    EXPECT_EQ(added.message(), QString::fromUtf8(c.message));
    EXPECT_EQ(added.field(), QString::fromLatin1(c.field));
    const Outcome<> changed = changeAppointment(w.services, iid, c.appointment);
    EXPECT_EQ(changed.message(), QString::fromUtf8(c.message));
    EXPECT_EQ(w.count("x_yyb"), 1);
    const Row row = w.db.row("select * from x_yyb").value();
    EXPECT_EQ(row.value("djh").toString(), kept);
    EXPECT_EQ(dbDate(row.value("drq")), QDate(2024, 3, 6));
}

// A one-space card counts as empty, so the card is trimmed before the check. 2024-02-30 fails like
// free text, the state accepts only the two values, and 51 characters exceed the card's limit of
// 50.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppointmentRefusals,
    ::testing::Values(RefusalCase{"empty_date", booking("8001", ""), "预约时间不能为空！", "date"},
                      RefusalCase{"empty_card", booking(" ", "2024-03-06"), "会员卡号不能为空！", "khkh"},
                      RefusalCase{"empty_state", booking("8001", "2024-03-06", QTime(9, 0), ""),
                                  "是否结束不能为空！", "sfjs"},
                      RefusalCase{"no_such_day", booking("8001", "2024-02-30"),
                                  "预约时间不是有效的日期：2024-02-30", "date"},
                      RefusalCase{"not_a_date", booking("8001", "明天"), "预约时间不是有效的日期：明天",
                                  "date"},
                      RefusalCase{"other_state", booking("8001", "2024-03-06", QTime(9, 0), "完成"),
                                  "是否结束只能是“是”或“否”！", "sfjs"},
                      RefusalCase{"card_too_long", booking(QString(51, '8'), "2024-03-06"),
                                  "会员卡号不能超过50个字！", "khkh"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Appointments, ListedByCardNameDateRangeAndState) {
    TestWorld w;
    bookOk(w, booking("8001", "2024-03-01", QTime(10, 0)));
    bookOk(w, booking("8001", "2024-03-05", QTime(16, 0), "是"));
    bookOk(w, booking("8002", "2024-03-05", QTime(9, 0)));
    bookOk(w, booking("8101", "2024-03-10", QTime(9, 0)));
    bookOk(w, booking("9_01", "2023-12-31", QTime(9, 0)));
    // Maps a filter to the card column of the rows it lists. A refused filter or failed query
    // becomes a single "<message>" entry, so a mismatch shows why.
    const auto cards = [&](const AppointmentFilter& f) {
        const Outcome<PagedQuery> list = listAppointments(f);
        if (!list) return QStringList{"<" + list.message() + ">"};
        QueryModel model(w.db, {});
        const auto counted = model.setQuery(list.value());
        return counted ? column(rowsOf(model), "khkh") : QStringList{"<" + counted.message() + ">"};
    };
    // In time order; bounds inclusive.
    EXPECT_EQ(cards({"", "", "2024-03-01", "2024-03-05", "所有"}), (QStringList{"8001", "8002", "8001"}));
    EXPECT_EQ(cards({"", "", "2024-3-5", "2024-3-5", "所有"}), (QStringList{"8002", "8001"}));
    EXPECT_EQ(cards({"", "", "2024-03-05", "", "所有"}), (QStringList{"8002", "8001", "8101"}));
    EXPECT_EQ(cards({"", "", "", "2024-01-01", "所有"}), QStringList{"9_01"});
    EXPECT_EQ(cards({"", "", "", "", "否"}), (QStringList{"9_01", "8001", "8002", "8101"}));
    EXPECT_EQ(cards({"", "", "", "", "是"}), QStringList{"8001"});
    // A partial card matches: "80" finds 8001 and 8002 but not 8101. The name filter "会员81"
    // matches in the same way.
    EXPECT_EQ(cards({"80", "", "", "", "所有"}), (QStringList{"8001", "8002", "8001"}));
    EXPECT_EQ(cards({"", "会员81", "", "", "所有"}), QStringList{"8101"});
    // A typed "_" is itself, not any character.
    EXPECT_EQ(cards({"9_", "", "", "", "所有"}), QStringList{"9_01"});
    // If "_" matched any character, "8_" would find 8001, 8002 and 8101; it finds none.
    EXPECT_EQ(cards({"8_", "", "", "", "所有"}), QStringList{});
    // The default range of the window: the last 90 days up to today leaves out later bookings.
    EXPECT_EQ(cards({"", "", "2023-12-06", "2024-03-05", "所有"}),
              (QStringList{"9_01", "8001", "8002", "8001"}));

    const Outcome<PagedQuery> bad = listAppointments({"", "", "2024-13-01", "", "所有"});
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.field(), "from");
    EXPECT_EQ(listAppointments({"", "", "", "x", "所有"}).field(), "to");
}

TEST(Appointments, ClosedByTheCheckoutOfTheMemberAtTheCounter) {
    TestWorld w(true);
    const QString djh = bookOk(w, booking("8001", "2024-03-05", QTime(10, 30)));
    bookOk(w, booking("8002", "2024-03-05", QTime(11, 0)));
    // The counter's look-up finds the member's one open appointment.
    const Outcome<QList<Row>> open = openAppointments(w.db, "8001");
    ASSERT_EQ(open->size(), 1);
    w.session.currentAppointment = open->first().value("djh").toString();
    EXPECT_EQ(w.session.currentAppointment, djh);

    const Row card = w.db.row("select * from fy_khkhb where fykh='8001'").value();
    const ItemMember m{"8001",
                       card.value("fyxm").toString(),
                       card.value("fydj").toString(),
                       card.value("yhfs").toString(),
                       card.value("cphm").toString(),
                       card.value("ppxh").toString(),
                       levelFactors(w.db, card.value("fydj").toString()).value()};
    clearItemList(w.db);
    const auto goods = goodsByName(w.db, "面部护理");
    ASSERT_TRUE(addLine(w.services, m, *goods.value(), "1", LineKind::Sale).ok());
    SettlementRequest r;
    r.member = {m.fykh, m.fyxm, m.fydj, m.yhfs, m.cphm, m.ppxh};
    r.payment.mode = PaymentMode::Cash;
    r.payment.due = 108.8;
    r.payment.dueText = "108.8";
    r.appointment = w.session.currentAppointment;
    const auto settled = settleCheckout(w.services, r);
    ASSERT_TRUE(settled.ok()) << settled.message().toStdString();
    // Only the booking named in the request is closed. The 8002 booking stays open, and 8001 has
    // no open appointment left.
    EXPECT_EQ(w.scalar("select sfjs from x_yyb where djh= :d", {{":d", djh}}).toString(), "是");
    EXPECT_EQ(w.count("x_yyb", "sfjs='否'"), 1);
    EXPECT_TRUE(openAppointments(w.db, "8001")->isEmpty());
    QueryModel closed(w.db, {});
    // setQuery yields the row count, so exactly one closed booking is listed for 8001.
    EXPECT_EQ(closed.setQuery(listAppointments({"8001", "", "", "", "是"}).value()).value(), 1);
}

} // namespace
