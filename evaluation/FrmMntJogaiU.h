#pragma once
// Exclusion from aggregation (評価集計除外患者設定): a patient's stays, and
// the flag that takes a whole stay out of the ward figures or puts it back.
// Modal; opened by the main menu's bbtn21.

#include "FrmOBaseU.h"

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class TDBGridEx;
class TNumberEdit;

// Screens of later issues that this screen opens; each stays disabled until
// it registers.
struct TMntJogaiLinks {
    // Excluded-patients report (TFrmOutJogaiList).
    std::function<void(QWidget *owner)> OutJogaiList;
};
TMntJogaiLinks &MntJogaiLinks();

class TFrmMntJogai : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmMntJogai(QWidget *owner = nullptr);

    TNumberEdit *nedtID;
    QPushButton *bbtnSrcKanja;  // 患者検索
    QLabel *lblANKNM, *lblKANNM, *lblBIRTH, *lblAGE, *lblSEX;
    QComboBox *cmbRiyu;         // 除外理由
    TDBGridEx *dbgNyu;
    QPushButton *bbtnJogai;     // 除外
    QPushButton *bbtnTaisho;    // 対象
    QPushButton *bbtnDispInfo;  // 入院情報
    QPushButton *bbtnOutJogai;  // 除外者出力

    void InitExclusionScreen();
    void nedtIDExit();
    void LoadAdmissions();
    void bbtnSrcKanjaClick();
    void bbtnJogaiClick();
    void bbtnTaishoClick();
    void bbtnDispInfoClick();
    void bbtnOutJogaiClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void changeFlag(int flag, const QString &question);
    int selectedChain();
    bool m_shown = false;
};
