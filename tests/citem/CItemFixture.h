#pragma once
// C-item events and evaluations for the event, list, check and correction
// tests over the shipped item masters (from the 2020 revision nine C items,
// each "なし", "あり" and a hidden third option; C7 "あり" owns sub-items),
// a ward with a room and two patients.

#include "CItemStore.h"
#include "CoreDbTest.h"
#include "Seed.h"
#include "ui/Ui.h"

#include <QDate>
#include <array>

namespace citem {

class CItemTest : public testsupport::CoreDbTest {
protected:
    void SetUp() override;
    void patient(int ID, const QString &name);
    // A new event written as the dialog writes it; returns its OCKNO.
    int event(int ID, const QDate &day, std::initializer_list<int> items, const QString &biko = QString(),
              std::array<int, 13> c7 = {1, 0, 1});
    // A stay of the patient with one evaluation at noon of `day` recording
    // the items given (1-based); returns INPKNO.
    int evaluation(int ID, const QDate &day, std::initializer_list<int> items);
    int m_ntkno = 0;
    int m_inpkno = 0;
};

}  // namespace citem
