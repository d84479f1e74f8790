#pragma once
// Staff master ("職員メンテナンス"): versioned staff rows. The reading of the
// name fills itself from the input method (see TFrmMntPeople) and
// stays editable.

#include "FrmMntPeopleU.h"
#include "StaffStore.h"

class TFrmMntShoku : public TFrmMntPeople {
    Q_OBJECT
public:
    explicit TFrmMntShoku(QWidget *owner = nullptr);

    TNumberEdit *nedtCD;

    void FormShow() override;
    void InitStaffScreen();
    void nedtCDExit();
    void LoadStaff(int code);
    void sbSrcClick();
    bool ValidateStaffInput();
    bool StaffChanged();
    bool SaveStaff();
    bool ConfirmStaffDelete();
    bool DeleteStaff(int code);
    void bbtnInsertClick();
    void bbtnDeleteClick();
    void bbtnReClick();
    void bbtnOutClick();

    // The fields as entered.
    staffstore::TStaffInput input() const;

protected:
    void codeExit() override { nedtCDExit(); }

private:
    bool m_refused = false;  // the last validation refused the entry
};
