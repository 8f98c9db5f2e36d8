#include "platform/sms_pdu.h"

#include "fake_modem.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

using namespace smspdu;

namespace {

// SMS-SUBMIT PDUs worked out by hand from GSM 03.40 / 03.38 (the first is the well-known
// "hellohello" example); each field is spelled out in the comment of its case.
TEST(SmsPdu, SubmitPdusMatchHandEncodings) {
    struct Case {
        const char* what;
        QString phone;
        QString text;
        Coding coding;
        std::optional<Concat> concat;
        QByteArray hex;
        int tpduLength;
    };
    const Case cases[] = {
        // 11 SUBMIT+relative VP | 00 MR | 0B 91 6407281553F8 | 00 PID | 00 GSM | AA 4 days | 0A septets
        {"gsm7 international", "+46708251358", "hellohello", Coding::Gsm7, std::nullopt,
         "0011000B916407281553F80000AA0AE8329BFD4697D9EC37", 23},
        // 0B 81 3108108300F0 (national, padded with F) | 08 UCS2 | 04 octets | 4F60 597D
        {"ucs2 national", "138 0013-8000", QString::fromUtf8("你好"), Coding::Ucs2, std::nullopt,
         "0011000B813108108300F00008AA044F60597D", 18},
        // 51 SUBMIT+UDHI | UDL 0A = 6 header + 4 | UDH 05 00 03 ref 2A, 3 parts, part 2
        {"ucs2 part", "13800138000", QString::fromUtf8("你好"), Coding::Ucs2, Concat{0x2A, 3, 2},
         "0051000B813108108300F00008AA0A0500032A03024F60597D", 24},
        // 13 digits 0D 91 683108108300F0 | UDL 0F = 7 septets (6 header octets + 1 fill bit) + 8;
        // "a" (0x61) shifted one bit by the fill: C2 E1 70 38 1C 0E 87 01
        {"gsm7 part after fill bit", "+8613800138000", "aaaaaaaa", Coding::Gsm7, Concat{0x01, 2, 2},
         "0051000D91683108108300F00000AA0F050003010202C2E170381C0E8701", 29},
        // "[1]€": 1B3C 31 1B3E 1B65 = 7 septets, packed 1B 5E 6C E3 DB 94 01; 5 digits 05 81 0180F6
        {"gsm7 extension table", "10086", QString::fromUtf8("[1]€"), Coding::Gsm7, std::nullopt,
         "00110005810180F60000AA071B5E6CE3DB9401", 18},
    };
    for (const Case& c : cases) {
        const Pdu pdu = submitPdu(c.phone, c.text, c.coding, c.concat ? &*c.concat : nullptr);
        EXPECT_EQ(pdu.hex, c.hex) << c.what;
        EXPECT_EQ(pdu.tpduLength, c.tpduLength) << c.what;
        EXPECT_EQ(codingFor(c.text), c.coding) << c.what;
    }
}

TEST(SmsPdu, SeptetPackingWithAndWithoutFill) {
    EXPECT_EQ(packSeptets(gsm7Septets("hellohello")).toHex().toUpper(), "E8329BFD4697D9EC37");
    EXPECT_EQ(packSeptets(QByteArray(8, 0x61), 1).toHex().toUpper(), "C2E170381C0E8701");
    // Eight septets fill seven octets exactly.
    EXPECT_EQ(packSeptets(QByteArray(8, 0x7F)).toHex().toUpper(), "FFFFFFFFFFFFFF");
    bool ok = true;
    gsm7Septets(QString::fromUtf8("价格"), &ok);
    EXPECT_FALSE(ok);
}

TEST(SmsPdu, CodingFollowsTheAlphabet) {
    EXPECT_EQ(codingFor("Hello @ 10:00, $5 {ok}"), Coding::Gsm7);
    EXPECT_EQ(codingFor(QString::fromUtf8("Hello！")), Coding::Ucs2); // full-width mark
    EXPECT_EQ(codingFor(QString::fromUtf8("生日快乐【沐岚美容】")), Coding::Ucs2);
    EXPECT_EQ(codingFor(QString::fromUtf8("café è")), Coding::Gsm7);
}

TEST(SmsPdu, AddressesRefuseWhatIsNotAPhone) {
    EXPECT_EQ(encodeAddress("+46708251358").toHex().toUpper(), "0B916407281553F8");
    EXPECT_EQ(encodeAddress("(010) 8888-1234").toHex().toUpper(), "0B811080881832F4"); // "01088881234"
    for (const char* bad : {"", "+", "138abc", "13+8", "++86138", "123456789012345678901"})
        EXPECT_TRUE(encodeAddress(bad).isEmpty()) << bad;
    EXPECT_TRUE(submitPdus("phone", "hi", 1).isEmpty());
}

TEST(SmsPdu, SplitKeepsLimitsAndNeverCutsAPair) {
    struct Case {
        const char* what;
        QString text;
        QList<int> partLengths; // UTF-16 units per part
    };
    const QString emoji = QString::fromUtf8("😀"); // one surrogate pair
    const Case cases[] = {
        {"160 GSM fit one message", QString(160, 'a'), {160}},
        {"161 GSM take two parts", QString(161, 'a'), {153, 8}},
        {"escape pair moves whole to the next part",
         QString(152, 'a') + QString::fromUtf8("€") + QString(10, 'b'),
         {152, 11}},
        {"extension characters count twice", QString(80, '{'), {80}},
        {"81 extension characters overflow", QString(81, '{'), {76, 5}},
        {"70 UCS2 fit one message", QString(70, QChar(0x4F60)), {70}},
        {"71 UCS2 take two parts", QString(71, QChar(0x4F60)), {67, 4}},
        {"150 Chinese take three parts", QString(150, QChar(0x4F60)), {67, 67, 16}},
        {"surrogate pair not split",
         QString(66, QChar(0x4F60)) + emoji + QString(10, QChar(0x4F60)),
         {66, 12}},
    };
    for (const Case& c : cases) {
        const QStringList parts = splitMessage(c.text, codingFor(c.text));
        QList<int> lengths;
        for (const QString& p : parts)
            lengths << int(p.size());
        EXPECT_EQ(lengths, c.partLengths) << c.what;
        EXPECT_EQ(parts.join(QString()), c.text) << c.what;
    }
}

// The parts of a long message carry one reference, their count and their place; read back by the
// fake modem's own decoder they give the text again.
TEST(SmsPdu, LongMessagesDecodeBackInOrder) {
    const QString chinese =
        QString::fromUtf8("尊敬的会员您好，本店周末推出护肤套餐八折优惠，欢迎光临！").repeated(5);
    const QString latin =
        QString("Dear member, our spa offers 20% off this weekend [code: SPA20]. ").repeated(4);
    for (const QString& text : {chinese, latin}) {
        const QList<Pdu> pdus = submitPdus("13800000001", text, 0x7E);
        ASSERT_GT(pdus.size(), 1);
        QString joined;
        for (int i = 0; i < pdus.size(); ++i) {
            const FakeModem::Part part = FakeModem::decode(pdus.at(i).hex);
            EXPECT_EQ(part.phone, "13800000001");
            EXPECT_EQ(part.reference, 0x7E);
            EXPECT_EQ(part.total, pdus.size());
            EXPECT_EQ(part.sequence, i + 1);
            EXPECT_LE(pdus.at(i).tpduLength, 140 + 13 + 1); // user data never above 140 octets
            joined += part.text;
        }
        EXPECT_EQ(joined, text);
    }
}

} // namespace
