#pragma once
// Room master ("病室メンテナンス", M_ROOM): the rooms of one displayed ward.

#include "MntMasterKit.h"

#include <QComboBox>
#include <functional>

// A drop-down list that tells before its list opens.
class TDropDownCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> onDropDown;
    void showPopup() override;
};

class TFrmMntRoom : public TFrmMntMaster {
    Q_OBJECT
public:
    explicit TFrmMntRoom(QWidget *owner = nullptr);

    QComboBox *cmbByo;        // displayed wards, item data BYOCD
    TDropDownCombo *cmbBKSYU;  // position = BKSYU
    QCheckBox *cbCLRKBN;
    QPushButton *bbtnOut;

    void InitRoomScreen() { FormShow(); }
    void LoadRoomList() { LoadList(); }
    bool ValidateRoomInput();
    // False (after its warning) when a stay row of any version uses the room.
    bool ConfirmRoomDelete(int byocd, int roomno);
    void cmbByoChange();
    void cmbBKSYUDropDown();
    void bbtnOutClick();
    // Code of the chosen ward; 0 without one.
    int chosenWard() const;

protected:
    QString caption() const override { return QStringLiteral("病室メンテナンス"); }
    QList<double> columnShares() const override { return {0.20, 0.30, 0.20, 0.15, 0.15}; }
    QList<TGridColumn> gridColumns() const override;
    void prepareList(db::Query &q) override;
    QString codeField() const override { return QStringLiteral("ROOMNO"); }
    void fieldsFromRow(const db::Dataset &d, int row) override;
    void clearForNew() override;
    void prepareLookup(db::Query &q, int code) override;
    bool validate() override { return ValidateRoomInput(); }
    void writeRow(db::Query &q, bool exists) override;
    QString emptyListWarning() const override { return QStringLiteral("病室が存在しません。"); }
    bool deleteRefused(const db::Dataset &d, int row) override;
    QString nameOfRow(const db::Dataset &d, int row) const override;
    void deleteRow(db::Query &q, const db::Dataset &d, int row) override;
    QWidget *firstFocus() override { return dbgMei; }
    bool beforeFirstLoad() override;

private:
    bool m_filling = false;
};
