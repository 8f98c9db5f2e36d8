#pragma once

#include "basicdata/ops_support.h"
#include "core/services.h"

// Stock in from suppliers and returns to them: the item's stock and one fy_jhb movement.
enum class StockDirection { In, Return };

struct StockRequest {
    StockDirection direction = StockDirection::In;
    QString quantity;
    QString note;
    Row goods; // the goods row: spmc, spdw, jhdj, xsdj, sslb, spbh
};

struct StockMovement {
    double jhsl = 0; // negative for a return
    double jhje = 0; // jhsl × purchase price
};

QString quantityCaption(StockDirection direction); // "进货数量" / "退货数量"

// Moves the stock of every item with the goods code (and overwrites its note), and records the
// movement; both or neither. A return may take the stock below zero.
Outcome<StockMovement> bookStock(Services& services, const StockRequest& request);
