#pragma once

#include "basicdata/ops_support.h"

struct Services;

// Card levels (fy_zzszb) and offer schemes (fy_yhfsszb), both kept by name.

QString systemLevelName();  // "无卡客户", the level of the walk-in card
QString systemSchemeName(); // "无优惠"
QString systemRowMessage(); // refusal for both system rows

// Reads refuse with the database's message when the table cannot be read.
Outcome<QList<Row>> levelRows(Database& db);
Outcome<QList<Row>> schemeRows(Database& db);

// What the operator typed into "会员级别设置".
struct LevelRequest {
    QString jbmc, fwzk, cpzk, jfstart, jfend;
};

// Refuses the system rows before a dialog opens or a row goes.
Outcome<Done> checkLevelEditable(const QString& jbmc);
Outcome<Done> checkSchemeEditable(const QString& yhmc);

LevelRequest levelForEdit(const Row& row);
// Updates the level of that name ("修改成功！") or inserts a new one (no message).
Outcome<Saved> saveLevel(Services& services, const LevelRequest& request);
QString deleteLevelQuestion(const QString& jbmc);
Outcome<Done> deleteLevel(Services& services, const QString& jbmc);

QString depositKind();    // "存款优惠"
QString conversionKind(); // "消费金额转现金"
QString noOfferKind();    // "无优惠": a deposit offer of ratio exactly 1

// What the operator typed into "优惠信息".
struct SchemeRequest {
    QString yhmc, yhzl, ckyhl, ljxhje, zhje;
};

// The fields "修改" fills in: a stored "无优惠" reopens as a deposit offer.
SchemeRequest schemeForEdit(const Row& row);
// The description built from the fields as typed, e.g. "累计消费 1000转换金额50".
QString schemeDescription(const SchemeRequest& request);
// Kind stored for a request: a deposit offer whose ratio is exactly 1 is "无优惠".
QString storedSchemeKind(const QString& kind, double ratio);
Outcome<Saved> saveScheme(Services& services, const SchemeRequest& request);
QString deleteSchemeQuestion(const QString& yhmc);
Outcome<Done> deleteScheme(Services& services, const QVariant& iid, const QString& yhmc);
