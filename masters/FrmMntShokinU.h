#pragma once
// Staff ward assignments ("職員配属メンテナンス"): the periods in which each
// staff member works on a ward. Rows of M_SHOKIN are changed in place.

#include "AssignStore.h"
#include "FrmOBaseU.h"

class QComboBox;
class QLabel;
class QPushButton;
class TDBGridEx;
class TNumberEdit;
namespace peoplekit {
class TCheckedDate;
}

class TFrmMntShokin : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmMntShokin(QWidget *owner = nullptr);

    TDBGridEx *dbgMei;
    TDBGridEx *dbgHai;
    TNumberEdit *nedtSHOCD;
    QLabel *lblSHONM;
    peoplekit::TCheckedDate *dtpHdteStr;
    peoplekit::TCheckedDate *dtpHdteEnd;
    QComboBox *cmbBYO;
    QPushButton *bbtnInsert;
    QPushButton *bbtnUpdate;
    QPushButton *bbtnDelete;
    QPushButton *bbtnOutShoHai;

    int FintSHOCD = 0;

    void FormShow();
    void InitAssignmentScreen();
    void LoadStaffList();
    void LoadAssignments();
    void ADOQMeiAfterScroll();
    void ADOQHaiAfterScroll();
    void nedtSHOCDEnter();
    void nedtSHOCDExit();
    bool ValidateAssignment(bool isUpdate);
    void bbtnInsertClick();
    void bbtnUpdateClick();
    void bbtnDeleteClick();
    void bbtnOutShoHaiClick();

    const db::Dataset &staff() const;
    const db::Dataset &periods() const;
    // Moves the staff list to `code`; false when it is not listed.
    bool MoveToStaff(int code);

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    int selectedStaff() const;
    int chosenWard() const;
    bool selectedPeriod(assignstore::TPeriodKey *key) const;
    void moveToWard(int byocd);
    bool m_shown = false;
};
