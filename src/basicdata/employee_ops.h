#pragma once

#include <QStringList>

#include "basicdata/ops_support.h"

struct Services;

// Employees (fy_ygb), kept by name; consumption lines and appointments store the name.
struct EmployeeRequest {
    QString ygxm, lxdh, lxdz, bzsm, pyzjh;
};

// Reads refuse with the database's message when the table cannot be read.
Outcome<QList<Row>> employeeRows(Database& db);
// The names every "服务员工" choice list offers, in name order.
Outcome<QStringList> employeeNames(Database& db);
EmployeeRequest employeeForEdit(const Row& row);
// Updates the contact details of that name ("修改成功！"; the stored pinyin code stays) or
// inserts a new employee, with the pinyin initials of the name when the code is empty.
Outcome<Saved> saveEmployee(Services& services, const EmployeeRequest& request);
QString deleteRowQuestion();
Outcome<Done> deleteEmployee(Services& services, const QString& ygxm);
