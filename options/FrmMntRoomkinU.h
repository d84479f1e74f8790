#pragma once
// Room details ("病室詳細メンテナンス", M_ROOMKIN): beds, sex rule, private
// flag and comment of each room by validity period.

#include "BedStore.h"
#include "FrmOBaseU.h"
#include "db/Db.h"
#include "widgets/DBGridEx.h"

#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;
class QButtonGroup;
class TNumberEdit;
namespace peoplekit {
class TCheckedDate;
}

class TFrmMntRoomkin : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmMntRoomkin(QWidget *owner = nullptr);
    ~TFrmMntRoomkin() override;

    QComboBox *cmbBYO;     // every ward, item data BYOCD
    TDBGridEx *dbgMei;     // rooms of the ward
    QLabel *lblROOMCD;
    QLabel *lblROOMNM;
    TDBGridEx *dbgHai;     // periods of the room
    peoplekit::TCheckedDate *dtpHdteStr;  // ticked: a start; cleared: open
    peoplekit::TCheckedDate *dtpHdteEnd;
    QGroupBox *rgrpRSex;
    QButtonGroup *rgrpRSexItems;  // ids 0..2 = SEXTYP
    QCheckBox *cbKositu;
    TNumberEdit *nedtNinzu;
    QLineEdit *edtComm;
    QPushButton *bbtnInsert;
    QPushButton *bbtnUpdate;
    QPushButton *bbtnDelete;

    void InitRoomDetailMaint();
    void LoadWardRooms();
    void LoadRoomPeriods();
    void ADOQMeiAfterScroll();
    void ADOQHaiAfterScroll();
    void cmbBYOChange();
    void cbKosituClick();
    bool ValidateRoomPeriod(bool isUpdate);
    void bbtnInsertClick();
    void bbtnUpdateClick();
    void bbtnDeleteClick();
    void pnlMainResize();

    // Code of the chosen ward; 0 without one.
    int chosenWard() const;
    // Selected room; 0 when the ward has none.
    int selectedRoom() const;
    int sexRule() const;
    void setSexRule(int i);
    // The period the edit fields describe.
    beds::RoomPeriod typedPeriod() const;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // A write in one transaction; `failure` is shown when it fails.
    void writePeriod(const std::function<void(db::Connection &)> &write, const QString &failure);
    QWidget *m_pnlMain = nullptr;
    bool m_shown = false;
    bool m_loading = false;
};

// Opens the room details after the ward check, with `caption` on its warning.
void OpenRoomDetailMaint(QWidget &owner);
// The ward check of the bed menus: false (after the warning) without a ward.
bool BedWardCheck(QWidget *owner, const QString &caption);
