#pragma once
// "データベースリストア": pg_restore replaces the schema RIV2 from a backup
// file; a failed run leaves the database as it was. Modal; opened from the
// main-menu item "リストア".

#include "FrmPgToolBaseU.h"

class TFrmRestore : public TFrmPgToolBase {
    Q_OBJECT
public:
    explicit TFrmRestore(QWidget *owner = nullptr);

    QLineEdit *edtBackFile;
    QToolButton *SpeedButton1;

    void FormShow() override;
    void LoadRestoreSettings();
    bool ValidateRestoreInput();
    // True when the restore succeeded.
    bool RunPgRestore();

    void bbtnBackUpClick();
    void bbtnParamSaveClick();
    void SpeedButton1Click();
};
