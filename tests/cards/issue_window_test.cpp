/*
 * Drives the card issue window TFormxzfyk, its charge window TFormjffsbk, the count item dialog
 * TFormxzfwcs, the event dialog and the member edit window TFormxgfyk through their widgets, as an
 * operator would. Dialogs are never exec()'d: each one is handed to w.dialogs.answer, which the
 * Driver fills in and returns a result for. Message boxes are answered from w.prompt.answers,
 * queued before the click that asks. Tests then check the text on screen, the prompts shown, the
 * signals emitted and the rows written.
 */
#include "cards/issue/card_issue_charge.h"
#include "cards/issue/card_issue_window.h"
#include "cards/issue/count_item_dialog.h"
#include "cards/issue/member_form.h"
#include "cards/manage/member_edit_window.h"
#include "core/date_picker.h"
#include "core/rows_model.h"
#include "core/session.h"
#include "issue_support.h"
#include "members/event_dialog.h"
#include "members/member_password_dialog.h"
#include "platform/report.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Types the demo member into the form, as the operator would.
void typeMember(MemberForm* form, const QString& fykh = "9001") {
    form->cardNumber()->setText(fykh);
    form->name()->setText("李四");
    form->level()->setEditText("金卡");
    form->scheme()->setEditText("充值送两成");
    form->deposit()->setText("1000");
    // The bonus is not computed just because the deposit text changed, so it is applied here
    // explicitly; with this scheme 1000 becomes the 1200 spendable later tests expect.
    form->applyDepositBonus();
    form->phone()->setText("13900000009");
}

// Drives the dialogs the card issue window opens, without exec().
struct Driver {
    explicit Driver(TestWorld& world) : w(world) {}
    TestWorld& w;
    // Number of times the charge window was opened.
    int charges = 0;
    // Amount due the charge window showed on its cash page when it opened.
    QString dueAsked;
    // When false, the back button is pressed instead of paying.
    bool payCharge = true;
    // Page to pay on; cash is the page the window opens on, so it needs no turn.
    PaymentMode mode = PaymentMode::Cash;

    // Answers whichever dialog the window opened and returns its result as exec() would. Any other
    // dialog type fails the test and counts as rejected.
    int operator()(QDialog* dialog) {
        if (auto* charge = qobject_cast<TFormjffsbk*>(dialog)) {
            ++charges;
            dueAsked = charge->amountDue(PaymentMode::Cash)->text();
            if (!payCharge) {
                charge->backButton()->click();
            } else {
                if (mode != PaymentMode::Cash) charge->turnToPage(mode);
                // The yes is queued before confirm because the confirmation question takes the
                // next queued answer as it is asked.
                w.prompt.answers << true;
                charge->confirmButton()->click();
            }
            return charge->result();
        }
        if (auto* items = qobject_cast<TFormxzfwcs*>(dialog)) {
            // Fills the count item dialog with 面部护理, 10 counts for 500, the pending row several
            // tests rely on.
            items->service()->setText("面部护理");
            items->count()->setText("10");
            items->amount()->setText("500");
            items->confirmServiceButton()->click();
            return items->result();
        }
        if (auto* event = qobject_cast<TFormxzsj*>(dialog)) {
            event->eventName()->setEditText("术后复查");
            event->remark()->setText("一周后");
            event->confirmButton()->click();
            return event->result();
        }
        ADD_FAILURE() << "unexpected dialog " << dialog->objectName().toStdString();
        return QDialog::Rejected;
    }
};

// Members are declared so driver and reports exist before window is built. reset() runs only after
// the answer hook is installed, so any dialog it opens is already handled.
struct IssueWindow {
    explicit IssueWindow(TestWorld& w) : driver(w), reports(w.reports), window(w.services) {
        w.dialogs.answer = [this](QDialog& d) { return driver(&d); };
        window.reset();
    }
    Driver driver;
    RecordingReportRenderer& reports;
    TFormxzfyk window;
};

} // namespace

// The card issue variant hides the stored-value tab, the mode group and the receipt button, and
// opens on the cash page. The due shown there is 1000 + 500 = 1500 from the two constructor
// amounts.
TEST(ChargeWindow, CardIssueVariantLayoutAndOpening) {
    TestWorld w(true);
    TFormjffsbk charge(w.services, 1000, 500);
    EXPECT_EQ(charge.objectName(), "TFormjffsbk");
    EXPECT_EQ(charge.windowTitle(), "收费窗体");
    EXPECT_FALSE(
        charge.pages()->isTabVisible(charge.pages()->indexOf(charge.page(PaymentMode::StoredValue))));
    EXPECT_TRUE(charge.pages()->isTabVisible(charge.pages()->indexOf(charge.page(PaymentMode::Combined))));
    EXPECT_TRUE(charge.modeGroup()->isHidden());
    EXPECT_TRUE(charge.receiptButton()->isHidden());
    EXPECT_EQ(charge.pages()->currentWidget(), charge.page(PaymentMode::Cash));
    EXPECT_EQ(charge.amountDue(PaymentMode::Cash)->text(), "1500");
    EXPECT_EQ(charge.currentMode(), PaymentMode::Cash);
    EXPECT_FALSE(charge.paymentRecorded());
}

// Turning to a page refills its due from the constructor amounts, dropping the 900 typed earlier,
// and empties received and change.
TEST(ChargeWindow, TurningPagesRefillsTheAmountDueAndClearsTheRest) {
    TestWorld w(true);
    TFormjffsbk charge(w.services, 1000, 500);
    charge.amountDue(PaymentMode::Cash)->setText("900");
    charge.amountReceived(PaymentMode::Cash)->setText("1000");
    charge.turnToPage(PaymentMode::CreditCard);
    EXPECT_EQ(charge.amountDue(PaymentMode::CreditCard)->text(), "1500");
    EXPECT_EQ(charge.currentMode(), PaymentMode::CreditCard);
    EXPECT_TRUE(charge.modeButton(PaymentMode::CreditCard)->isChecked());
    charge.turnToPage(PaymentMode::Cash);
    EXPECT_EQ(charge.amountDue(PaymentMode::Cash)->text(), "1500");
    EXPECT_TRUE(charge.amountReceived(PaymentMode::Cash)->text().isEmpty());
    EXPECT_TRUE(charge.change(PaymentMode::Cash)->text().isEmpty());

    // Combined parts are cleared as well by turning to the combined page.
    charge.combinedPart(PaymentMode::Cash)->setText("5");
    charge.turnToPage(PaymentMode::Combined);
    EXPECT_TRUE(charge.combinedPart(PaymentMode::Cash)->text().isEmpty());
    // Index 1 is 支付宝, as the translation test shows, so reading 微信 after the turn means turning to
    // the page resets the method choice.
    charge.method()->setCurrentIndex(1);
    charge.turnToPage(PaymentMode::WechatAlipay);
    EXPECT_EQ(charge.method()->currentText(), "微信");
}

// Change is received minus the 1500 due: 2000 gives 500, 1000 gives -500 and 1500.1 gives 0.1.
// Text that is not a number leaves the previous change in place, which is why 1.2.3 still shows
// -500.
TEST(ChargeWindow, ChangeIsReceivedLessDue) {
    TestWorld w(true);
    TFormjffsbk charge(w.services, 1000, 500);
    QLineEdit* received = charge.amountReceived(PaymentMode::Cash);
    for (const auto& [typed, change] : std::vector<std::pair<QString, QString>>{
             {"2000", "500"}, {"1000", "-500"}, {"1.2.3", "-500"}, {"1500.1", "0.1"}}) {
        received->setText(typed);
        EXPECT_EQ(charge.change(PaymentMode::Cash)->text(), change) << typed.toStdString();
    }
}

// One payment mode per case: the page to open, the method for the mobile payment page, the exact
// question expected and the mode name recorded.
struct QuestionCase {
    const char* name;
    PaymentMode mode;
    const char* method;
    const char* question;
    const char* recorded;
};

// Lets gtest print a case by its name in failure output.
std::ostream& operator<<(std::ostream& os, const QuestionCase& c) {
    return os << c.name;
}

class ChargeQuestion : public ::testing::TestWithParam<QuestionCase> {};

// Answering no leaves nothing recorded and the result Rejected, so the window stays usable.
// Answering yes on the same window records the payment with its mode name and a due of 1500, and
// accepts.
TEST_P(ChargeQuestion, NoKeepsTheWindowOpenAndYesCapturesThePayment) {
    const QuestionCase& c = GetParam();
    TestWorld w(true);
    TFormjffsbk charge(w.services, 1000, 500);
    charge.turnToPage(c.mode);
    // Only this page has a method to pick; for the other modes c.method is empty and unused.
    if (c.mode == PaymentMode::WechatAlipay) charge.method()->setCurrentText(QString::fromUtf8(c.method));
    // The parts of a combined payment must add up to the amount due.
    if (c.mode == PaymentMode::Combined) charge.combinedPart(PaymentMode::Cash)->setText("1500");
    w.prompt.answers << false;
    charge.confirm();
    EXPECT_EQ(w.prompt.last(), QString::fromUtf8(c.question));
    EXPECT_EQ(w.prompt.shown.last().caption, "询问");
    EXPECT_FALSE(charge.paymentRecorded());
    EXPECT_EQ(charge.result(), QDialog::Rejected);

    w.prompt.answers << true;
    charge.confirm();
    ASSERT_TRUE(charge.paymentRecorded());
    EXPECT_EQ(charge.result(), QDialog::Accepted);
    EXPECT_EQ(charge.payment()->modeName(), QString::fromUtf8(c.recorded));
    EXPECT_DOUBLE_EQ(charge.payment()->due, 1500);
}

// The last argument gives each instance its case name as suffix.
INSTANTIATE_TEST_SUITE_P(
    Modes, ChargeQuestion,
    ::testing::Values(QuestionCase{"cash", PaymentMode::Cash, "", "您确定要采用现金收费方式收费：1500元吗？",
                                   "现金"},
                      QuestionCase{"credit", PaymentMode::CreditCard, "",
                                   "您确定要采用信用卡收费方式收费：1500元吗？", "信用卡"},
                      QuestionCase{"voucher", PaymentMode::Voucher, "",
                                   "您确定要采用代金卷收费方式收费：1500元吗？", "代金卷"},
                      QuestionCase{"combined", PaymentMode::Combined, "",
                                   "您确定要采用联合结帐收费方式收费：1500元吗？", "联合结帐"},
                      QuestionCase{"alipay", PaymentMode::WechatAlipay, "支付宝",
                                   "您确定要采用：支付宝支付1500元吗？", "支付宝"}),
    [](const auto& info) { return std::string(info.param.name); });

// Parts of 500 + 600 + 400 add up to the 1500 due. The stored-value part left empty is captured as
// 0, and its field is filled with "0".
TEST(ChargeWindow, CombinedPartsAreCapturedAndEmptyPartsBecomeZero) {
    TestWorld w(true);
    TFormjffsbk charge(w.services, 1000, 500);
    charge.turnToPage(PaymentMode::Combined);
    charge.combinedPart(PaymentMode::Cash)->setText("500");
    charge.combinedPart(PaymentMode::CreditCard)->setText("600");
    charge.combinedPart(PaymentMode::Voucher)->setText("400");
    w.prompt.answers << true;
    charge.confirm();
    ASSERT_TRUE(charge.paymentRecorded());
    const Payment& p = *charge.payment();
    EXPECT_DOUBLE_EQ(p.cashPart, 500);
    EXPECT_DOUBLE_EQ(p.storedPart, 0);
    EXPECT_DOUBLE_EQ(p.creditPart, 600);
    EXPECT_DOUBLE_EQ(p.voucherPart, 400);
    EXPECT_EQ(charge.combinedPart(PaymentMode::StoredValue)->text(), "0");
}

// A due of 1.2.3 brings one prompt that is not a question, and records nothing without asking.
TEST(ChargeWindow, AnAmountThatIsNotANumberStopsBeforeTheQuestion) {
    TestWorld w(true);
    TFormjffsbk charge(w.services, 1000, 0);
    charge.amountDue(PaymentMode::Cash)->setText("1.2.3");
    charge.confirm();
    EXPECT_FALSE(charge.paymentRecorded());
    EXPECT_EQ(w.prompt.shown.size(), 1);
    EXPECT_NE(w.prompt.shown.last().kind, Prompt::Kind::Question);
    // What the operator typed into the amount due is what is captured.
    charge.amountDue(PaymentMode::Cash)->setText("950");
    w.prompt.answers << true;
    charge.confirm();
    ASSERT_TRUE(charge.paymentRecorded());
    // dueText keeps the typed 950 rather than the 1500 from the constructor. An empty received
    // field is written back as "0".
    EXPECT_EQ(charge.payment()->dueText, "950");
    EXPECT_EQ(charge.amountReceived(PaymentMode::Cash)->text(), "0");
}

// The full issue path: the level fills the discount, the scheme fills its note and the 1200
// spendable, and the driver adds one pending item. Save then opens the charge window with a due of
// deposit 1000 plus pending 500.
TEST(CardIssueWindow, SavesThroughTheChargeWindowAndResets) {
    TestWorld w(true);
    IssueWindow iw(w);
    TFormxzfyk& window = iw.window;
    EXPECT_EQ(window.objectName(), "TFormxzfyk");
    EXPECT_EQ(window.windowTitle(), "会员卡信息");
    MemberForm* form = window.form();
    typeMember(form);
    EXPECT_EQ(form->discount()->text(), "0.85");
    EXPECT_EQ(form->schemeNoteLabel()->text(), "可消费金额=所付金额X1.2");
    EXPECT_EQ(form->spendable()->text(), "1200");

    form->addCountButton()->click();
    EXPECT_EQ(form->countModel()->rowCount(), 1);
    QSignalSpy changed(&window, &TFormxzfyk::cardsChanged);
    window.saveButton()->click();

    EXPECT_EQ(iw.driver.dueAsked, "1500");
    // cardsChanged fires once, carrying the new card number.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toString(), "9001");
    EXPECT_EQ(w.count("fy_khkhb", "fykh='9001'"), 1);
    // The deposit note states both totals, ycs takes the 10 counts from the pending item, and that
    // item is then gone from fy_csxhxmb.
    EXPECT_EQ(w.scalar("select bzsm from fy_czb where fykh='9001'").toString(),
              "办卡充值1500元包括次数充值500元");
    EXPECT_DOUBLE_EQ(w.scalar("select ycs from fy_khkhb where fykh='9001'").toDouble(), 10);
    EXPECT_EQ(w.count("fy_csxhxmb"), 0);
    // After saving the form is reset: the pending grid and typed fields are empty, the join date
    // still holds its date and the level list is filled again.
    EXPECT_EQ(form->countModel()->rowCount(), 0);
    EXPECT_TRUE(form->cardNumber()->text().isEmpty());
    EXPECT_TRUE(form->deposit()->text().isEmpty());
    EXPECT_EQ(form->joinDate()->text(), "2024-03-05");
    EXPECT_GT(form->level()->count(), 0);
}

// Backing out of the charge window still clears the pending list and resets the form, but writes
// no payment or issue rows. cardsChanged fires with an empty card number.
TEST(CardIssueWindow, CancelledChargeWritesNothingAndEmptiesThePendingList) {
    TestWorld w(true);
    IssueWindow iw(w);
    iw.driver.payCharge = false;
    typeMember(iw.window.form());
    iw.window.form()->addCountButton()->click();
    ASSERT_EQ(w.count("fy_csxhxmb"), 1);
    QSignalSpy changed(&iw.window, &TFormxzfyk::cardsChanged);
    // Compared against the count before saving rather than zero, so payment rows already in the
    // demo data do not matter.
    const int payments = w.count("fy_sffsb");
    iw.window.save();
    EXPECT_EQ(iw.driver.charges, 1);
    EXPECT_EQ(w.count("fy_sffsb"), payments);
    EXPECT_EQ(issueRows(w), 0);
    EXPECT_EQ(w.count("fy_csxhxmb"), 0);
    EXPECT_TRUE(iw.window.form()->cardNumber()->text().isEmpty());
    ASSERT_EQ(changed.size(), 1);
    EXPECT_TRUE(changed[0][0].toString().isEmpty());
}

// An existing card number is refused with a prompt before any charge window, and the typed number
// stays for correcting.
TEST(CardIssueWindow, DuplicateCardIsRefusedBeforeTheChargeWindowOpens) {
    TestWorld w(true);
    IssueWindow iw(w);
    typeMember(iw.window.form(), "8001");
    iw.window.save();
    EXPECT_EQ(iw.driver.charges, 0);
    EXPECT_EQ(w.prompt.last(), "存在相同会员卡号不能保存！");
    EXPECT_EQ(iw.window.form()->cardNumber()->text(), "8001");
}

// Refusing inserts into fy_gsb makes the issue fail after payment was taken. The error text
// reaches the prompt, and no row remains in any of the five tables issueRows sums. The typed card
// and the pending item stay, so the operator can try again.
TEST(CardIssueWindow, FailedSettlementKeepsTheTypedCardAndWritesNothing) {
    TestWorld w(true);
    IssueWindow iw(w);
    typeMember(iw.window.form());
    iw.window.form()->addCountButton()->click();
    w.refuseWrites("fy_gsb", "insert", "locked");
    iw.window.save();
    EXPECT_EQ(iw.driver.charges, 1);
    EXPECT_TRUE(w.prompt.last().contains("locked"));
    EXPECT_EQ(issueRows(w), 0);
    EXPECT_EQ(iw.window.form()->cardNumber()->text(), "9001");
    EXPECT_EQ(w.count("fy_csxhxmb"), 1);
}

// The bonus is applied only when applyDepositBonus runs, using the scheme chosen at that moment.
// With no scheme it leaves spendable empty, and changing the scheme afterwards neither computes
// the bonus nor removes it.
TEST(CardIssueWindow, FieldRules) {
    TestWorld w(true);
    IssueWindow iw(w);
    MemberForm* form = iw.window.form();
    // The bonus follows the deposit, not a scheme chosen afterwards.
    form->deposit()->setText("1000");
    form->applyDepositBonus();
    EXPECT_TRUE(form->spendable()->text().isEmpty());
    form->scheme()->setEditText("充值送两成");
    EXPECT_TRUE(form->spendable()->text().isEmpty());
    form->applyDepositBonus();
    EXPECT_EQ(form->spendable()->text(), "1200");
    form->scheme()->setEditText("无优惠");
    EXPECT_EQ(form->spendable()->text(), "1200");
    // Clearing the scheme also clears its note.
    form->scheme()->setEditText("");
    EXPECT_TRUE(form->schemeNoteLabel()->text().isEmpty());

    // A day that does not exist in its month is refused: the field is emptied and the format
    // message shown, while a valid 03-09 stays.
    form->birthday()->setText("02-30");
    form->checkBirthday();
    EXPECT_TRUE(form->birthday()->text().isEmpty());
    EXPECT_EQ(w.prompt.last(), "生日格式不对，格式如下：月-日 03-20");
    form->birthday()->setText("03-09");
    form->checkBirthday();
    EXPECT_EQ(form->birthday()->text(), "03-09");

    // The validity box unlocks the date field, and unchecking it empties the date again.
    EXPECT_TRUE(form->validUntil()->edit()->isReadOnly());
    form->validity()->setChecked(true);
    EXPECT_FALSE(form->validUntil()->edit()->isReadOnly());
    form->validUntil()->setText("2025-01-01");
    form->validity()->setChecked(false);
    EXPECT_TRUE(form->validUntil()->text().isEmpty());
    EXPECT_EQ(form->password()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(form->discount()->isReadOnly());
}

// Sends bare FocusOut events to show that field rules run when the operator moves on by tab or
// mouse. They do not run when another window or a popup takes the focus.
TEST(CardIssueWindow, OnlyTheOperatorLeavingAFieldRunsItsRule) {
    TestWorld w(true);
    IssueWindow iw(w);
    MemberForm* form = iw.window.form();
    auto leave = [](QWidget* field, Qt::FocusReason reason) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QCoreApplication::sendEvent(field, &out);
    };
    form->scheme()->setEditText("充值送两成");
    form->deposit()->setText("1000");
    leave(form->deposit(), Qt::TabFocusReason);
    EXPECT_EQ(form->spendable()->text(), "1200");

    // The operator overtypes the bonus; another window taking the focus keeps what was typed.
    form->spendable()->setText("1100");
    for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason})
        leave(form->deposit(), reason);
    EXPECT_EQ(form->spendable()->text(), "1100");
    // Leaving by mouse does run the rule, overwriting the typed 1100 with 1200 again.
    leave(form->deposit(), Qt::MouseFocusReason);
    EXPECT_EQ(form->spendable()->text(), "1200");

    form->birthday()->setText("02-30");
    leave(form->birthday(), Qt::ActiveWindowFocusReason);
    EXPECT_EQ(form->birthday()->text(), "02-30");
    // The rule did not run, so no prompt was shown either.
    EXPECT_TRUE(w.prompt.shown.isEmpty());
    leave(form->birthday(), Qt::TabFocusReason);
    EXPECT_TRUE(form->birthday()->text().isEmpty());
    EXPECT_EQ(w.prompt.last(), "生日格式不对，格式如下：月-日 03-20");
}

// Each password field, including the child named password in TFormxhmm, hides input and draws '*'
// as its mask under the current style.
TEST(CardIssueWindow, PasswordsShowStars) {
    TestWorld w(true);
    IssueWindow iw(w);
    TFormxhmm prompt(w.services, "8001");
    for (QLineEdit* edit : {iw.window.form()->password(), iw.window.form()->confirmation(),
                            prompt.findChild<QLineEdit*>("password")}) {
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        QStyleOptionFrame option;
        option.initFrom(edit);
        EXPECT_EQ(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &option, edit), '*');
    }
}

// Pending rows left from before, here for card 7000, are removed when the window is shown.
TEST(CardIssueWindow, OpeningEmptiesPendingItemsLeftFromBefore) {
    TestWorld w(true);
    addPending(w, "7000", "面部护理", "1", "1");
    IssueWindow iw(w);
    iw.window.show();
    EXPECT_EQ(w.count("fy_csxhxmb"), 0);
    iw.window.hide();
}

// Adding an event needs a card number first. With one, the driver's 术后复查 is stored with the form's
// name and the date the dialog starts with. Deleting asks first and removes only on yes.
TEST(CardIssueWindow, RemindersTabAddsAndDeletesEventsOfTheCard) {
    TestWorld w(true);
    IssueWindow iw(w);
    MemberForm* form = iw.window.form();
    form->addEventButton()->click();
    EXPECT_EQ(w.prompt.last(), "会员卡号不能为空！");
    EXPECT_EQ(w.count("fy_fydqtsxmb"), 0);

    form->cardNumber()->setText("9001");
    form->name()->setText("李四");
    form->addEventButton()->click();
    ASSERT_EQ(form->eventModel()->rowCount(), 1);
    EXPECT_EQ(form->eventModel()->value(0, "sjmc").toString(), "术后复查");
    EXPECT_EQ(dbDate(form->eventModel()->value(0, "dqrq")), QDate(2024, 3, 5));
    EXPECT_EQ(w.scalar("select fyxm from fy_fydqtsxmb where fykh='9001'").toString(), "李四");

    w.prompt.answers << false;
    form->deleteEventButton()->click();
    EXPECT_EQ(w.prompt.last(), "您确定要删除名称为：术后复查的记录吗？");
    EXPECT_EQ(form->eventModel()->rowCount(), 1);
    w.prompt.answers << true;
    form->deleteEventButton()->click();
    EXPECT_EQ(form->eventModel()->rowCount(), 0);
    EXPECT_EQ(w.count("fy_fydqtsxmb"), 0);
}

// Card number and name reach the dialog as callbacks, and the pickers are replaced by plain
// functions, so no picker window opens.
TEST(CardIssueWindow, CountItemDialogPickersAndPackage) {
    TestWorld w(true);
    TFormxzfwcs dialog(
        w.services, [] { return QString("9001"); }, [] { return QString("李四"); });
    EXPECT_EQ(dialog.windowTitle(), "次数续费");
    dialog.pickService = [] {
        return std::make_optional(std::make_pair(QString("精油按摩"), QString("服务类")));
    };
    dialog.chooseService();
    EXPECT_EQ(dialog.service()->text(), "精油按摩");
    EXPECT_EQ(dialog.category()->text(), "服务类");
    // A picker that returns nothing clears the package field instead of keeping the old text, so
    // confirming then reports the missing name.
    dialog.pickPackage = [] { return std::optional<QString>(); };
    dialog.package()->setText("旧的");
    dialog.choosePackage();
    EXPECT_TRUE(dialog.package()->text().isEmpty());
    dialog.confirmPackage();
    EXPECT_EQ(w.prompt.last(), "套餐名称不能为空！");
    dialog.pickPackage = [] { return std::optional<QString>("放松套餐"); };
    dialog.choosePackage();
    dialog.confirmPackage();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The chosen package leaves 精油按摩 with 6 counts pending.
    EXPECT_EQ(w.count("fy_csxhxmb", "fwmc='精油按摩' and kycs=6"), 1);
}

// Printing without a card number only prompts. With a card typed, the voucher is previewed
// receiptCopies times, and 0 or -1 previews nothing.
TEST(CardIssueWindow, VoucherIsShownAsManyTimesAsTheCopiesSetting) {
    TestWorld w(true);
    IssueWindow iw(w);
    iw.window.printVoucher();
    EXPECT_EQ(w.prompt.last(), "会员卡号不能为空！");
    EXPECT_TRUE(iw.reports.shown.isEmpty());
    typeMember(iw.window.form());
    for (const auto& [copies, shown] : std::vector<std::pair<int, int>>{{2, 2}, {0, 0}, {-1, 0}}) {
        iw.reports.shown.clear();
        w.session.receiptCopies = copies;
        iw.window.printVoucher();
        EXPECT_EQ(iw.reports.count(RecordingReportRenderer::Mode::Preview), shown) << copies;
    }
    // With one copy the page shows the 1200 spendable in capitals. Printing fills points with "0"
    // and saves no member row.
    w.session.receiptCopies = 1;
    iw.window.printVoucher();
    ASSERT_EQ(iw.reports.shown.size(), 1);
    EXPECT_TRUE(iw.reports.texts(0).contains("壹仟贰佰元整"));
    EXPECT_EQ(iw.window.form()->points()->text(), "0");
    EXPECT_EQ(w.count("fy_khkhb", "fykh='9001'"), 0);
}

// The edit window loads 8001 and locks the card number, deposit, spendable and join date. It drops
// the events tab while keeping the details tab.
TEST(MemberEditWindow, ShowsTheCardReadOnlyWhereFixedAndWritesBack) {
    TestWorld w(true);
    TFormxgfyk window(w.services, "8001");
    EXPECT_EQ(window.objectName(), "TFormxgfyk");
    EXPECT_EQ(window.windowTitle(), "修改会员信息");
    MemberForm* form = window.form();
    EXPECT_EQ(form->cardNumber()->text(), "8001");
    EXPECT_EQ(form->name()->text(), "张三");
    EXPECT_EQ(form->level()->currentText(), "金卡");
    EXPECT_EQ(form->deposit()->text(), "1000");
    for (QLineEdit* e : {form->cardNumber(), form->deposit(), form->spendable(), form->joinDate()->edit()})
        EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
    EXPECT_EQ(form->tabs()->indexOf(form->eventsTab()), -1);
    EXPECT_NE(form->tabs()->indexOf(form->detailsTab()), -1);

    // Saving writes the edited name and level, prompts success and emits cardsChanged with 8001;
    // the voucher printed afterwards shows the new name.
    form->name()->setText("张小三");
    form->level()->setEditText("钻石卡");
    QSignalSpy changed(&window, &TFormxgfyk::cardsChanged);
    window.saveButton()->click();
    EXPECT_EQ(w.prompt.last(), "修改成功！");
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toString(), "8001");
    EXPECT_EQ(w.scalar("select fyxm from fy_khkhb where fykh='8001'").toString(), "张小三");
    EXPECT_EQ(w.scalar("select fydj from fy_khkhb where fykh='8001'").toString(), "钻石卡");

    window.printVoucher();
    ASSERT_EQ(w.reports.shown.size(), 1);
    EXPECT_TRUE(w.reports.texts(0).contains("张小三"));
}

// The window must be shown and active so key clicks reach the focus widget. Return moves focus
// along the order below, and where a field hands focus to a proxy, the proxy is what should hold
// it.
TEST(CardIssueWindow, EnterMovesThroughTheFieldsIntoTheDetailsTab) {
    TestWorld w(true);
    IssueWindow iw(w);
    iw.window.show();
    iw.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&iw.window));
    MemberForm* form = iw.window.form();
    const QList<QWidget*> order{form->cardNumber(),   form->name(),     form->level(),  form->password(),
                                form->confirmation(), form->discount(), form->scheme(), form->deposit(),
                                form->spendable(),    form->points(),   form->remark(), form->phone(),
                                form->birthday()};
    form->cardNumber()->setFocus();
    for (int i = 0; i + 1 < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(),
                  order[i + 1]->focusProxy() ? order[i + 1]->focusProxy() : order[i + 1])
            << "after " << order[i]->objectName().toStdString();
    }
    // By the last field, focus has carried the form into the details tab, which is now current.
    EXPECT_EQ(form->tabs()->currentWidget(), form->detailsTab());
    iw.window.hide();
}

TEST(CardIssueWindow, CountItemsTabChangesAndDeletesPendingRows) {
    TestWorld w(true);
    IssueWindow iw(w);
    MemberForm* form = iw.window.form();
    // Change with no pending rows does nothing, not even a prompt, while add asks for a card
    // number first.
    form->changeCountButton()->click(); // nothing to change yet
    EXPECT_TRUE(w.prompt.shown.isEmpty());
    form->addCountButton()->click();
    EXPECT_EQ(w.prompt.last(), "会员卡号不能为空！");
    form->cardNumber()->setText("9001");
    addPending(w, "9001", "精油按摩", "6", "900");
    form->addCountButton()->click(); // the driver adds 面部护理 10 / 500
    // One row was inserted directly and one by the driver, so the grid shows two.
    ASSERT_EQ(form->countModel()->rowCount(), 2);

    // Row 0 is expected to be the earlier 精油按摩 row.
    form->countGrid()->setCurrentIndex(form->countModel()->index(0, 0));
    // In change mode the dialog opens with the selected row filled in and the service locked, so
    // only the count is edited here.
    w.dialogs.answer = [](QDialog& d) {
        auto* items = qobject_cast<TFormxzfwcs*>(&d);
        EXPECT_FALSE(items->service()->isEnabled());
        EXPECT_EQ(items->service()->text(), "精油按摩");
        EXPECT_EQ(items->count()->text(), "6");
        EXPECT_EQ(items->category()->text(), "服务类");
        items->count()->setText("3");
        items->confirmServiceButton()->click();
        return items->result();
    };
    form->changeCountButton()->click();
    EXPECT_EQ(w.prompt.last(), "修改成功！");
    // The category survives the change alongside the new count of 3.
    EXPECT_EQ(w.count("fy_csxhxmb", "fwmc='精油按摩' and kycs=3 and sslb='服务类'"), 1);

    // Yes is queued before delete so its confirmation is answered; the named row goes and one
    // remains.
    w.prompt.answers << true;
    form->deleteCountButton()->click();
    EXPECT_EQ(w.prompt.shown[w.prompt.shown.size() - 1].text, "您确定要删除名称为：精油按摩的记录吗？");
    EXPECT_EQ(form->countModel()->rowCount(), 1);
    EXPECT_EQ(w.count("fy_csxhxmb"), 1);
}

namespace {

// A translation that changes every text it is asked for: what the screen says may change, what is
// stored must not.
class EverythingTranslated : public QTranslator {
  public:
    // Returning false keeps Qt from passing over this translator.
    bool isEmpty() const override { return false; }
    // Prefixes every source text with 译, whatever the context, so any text shown through tr()
    // visibly changes.
    QString translate(const char*, const char* source, const char* = nullptr, int = -1) const override {
        return QStringLiteral("译") + QString::fromUtf8(source);
    }
};

} // namespace

// The method list is shown translated, yet the recorded mode name stays plain. Every value
// issueCard writes also stays plain, though the translator is installed during both steps.
TEST(ChargeWindow, StoredNamesStayPlainUnderAnyTranslation) {
    TestWorld w(true);
    EverythingTranslated translator;
    QCoreApplication::installTranslator(&translator);
    TFormjffsbk charge(w.services, 1000, 0);
    charge.turnToPage(PaymentMode::WechatAlipay);
    charge.method()->setCurrentIndex(1);
    EXPECT_EQ(charge.method()->currentText(), "译支付宝");
    w.prompt.answers << true;
    charge.confirm();
    QCoreApplication::removeTranslator(&translator);
    ASSERT_TRUE(charge.paymentRecorded());
    EXPECT_EQ(charge.payment()->modeName(), "支付宝");

    QCoreApplication::installTranslator(&translator);
    const auto issued = issueCard(w.services, newMember(), *charge.payment());
    QCoreApplication::removeTranslator(&translator);
    ASSERT_TRUE(issued.ok()) << issued.message().toStdString();
    EXPECT_EQ(w.scalar("select sffs from fy_sffsb where fykh='9001'").toString(), "支付宝");
    // With no count charge, the deposit note names only the 1000 deposit.
    EXPECT_EQ(w.scalar("select bz from fy_sffsb where fykh='9001'").toString(), "充值");
    const Row deposit = *w.db.row("select * from fy_czb where fykh='9001'");
    EXPECT_EQ(deposit["fkfs"].toString(), "支付宝");
    EXPECT_EQ(deposit["ckbz"].toString(), "办卡充值");
    EXPECT_EQ(deposit["bzsm"].toString(), "办卡充值1000元");
    EXPECT_EQ(w.scalar("select sfky from fy_khkhb where fykh='9001'").toString(), "是");
    EXPECT_EQ(w.scalar("select gsbz from fy_gsb where fykh='9001'").toString(), "否");
}
