#pragma once
// "データベースバックアップ": pg_dump writes RIV2<server time>.backup into a
// chosen folder. Modal; opened from the main-menu item "バックアップ".

#include "FrmPgToolBaseU.h"

class TFrmBackUp : public TFrmPgToolBase {
    Q_OBJECT
public:
    explicit TFrmBackUp(QWidget *owner = nullptr);

    QLineEdit *edtOutPath;
    QToolButton *spbOutPath;
    // The folder last chosen with spbOutPath.
    QString FstrOutPath;
    // The file the last successful run wrote.
    QString FstrLastFile;

    void FormShow() override;
    void LoadBackupSettings();
    bool ValidateBackupInput();
    // True when the backup file was written.
    bool RunPgDump();

    void bbtnBackUpClick();
    void bbtnParamSaveClick();
    void spbOutPathClick();
};
