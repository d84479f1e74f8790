#pragma once
// Patient master ("患者メンテナンス"): versions of M_KANJA registered,
// corrected and deleted under a row lock of the current version; entry to the
// patient search, the stay history, the admission list, the version history
// and the patient list.

#include "FrmMntPeopleU.h"
#include "KanjaStore.h"

class TFrmMntKanja : public TFrmMntPeople {
    Q_OBJECT
public:
    explicit TFrmMntKanja(QWidget *owner = nullptr);
    ~TFrmMntKanja() override;

    TNumberEdit *nedtID;
    QPushButton *bbtnNT;
    QPushButton *bbtnNTkan;

    // True when an admission list was open before this screen was shown.
    bool FNTFLG = false;

    void FormShow() override { InitPatientForm(); }
    void InitPatientForm();
    void nedtIDExit();
    void LoadPatient(int id);
    bool ValidatePatient();
    bool PatientChanged();
    bool SavePatient();
    bool ConfirmPatientDelete();
    bool DeletePatient(int id);
    void sbSrcClick();
    void bbtnInsertClick();
    void bbtnDeleteClick();
    void bbtnNTClick();
    void bbtnNTkanClick();
    void bbtnReClick();
    void bbtnOutClick();
    // Closes an admission list opened from here.
    void FormClose();

protected:
    void codeExit() override { nedtIDExit(); }
    void closeEvent(QCloseEvent *e) override;
    void done(int r) override;

private:
    bool m_closed = false;
};
