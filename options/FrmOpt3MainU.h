#pragma once
// Oral-intake recovery rate (経口摂取回復率管理): the cases of a period, with
// entry, delete, the case list and the rate sheet.

#include "FrmOBaseU.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;
class TDBGridEx;
class TNumberEdit;
class TplDateEdit;

class TFrmOpt3Main : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmOpt3Main(QWidget *owner = nullptr);

    QString FOldField;  // the column sorted last; empty right after opening
    bool FSortAsc = true;

    TNumberEdit *nedtID;
    QToolButton *sbSrc;
    TplDateEdit *dtpDteF, *dtpDteT;
    QPushButton *bbtnRequery;
    QLabel *lblKENSU;
    QTabWidget *pgcHelp;
    TDBGridEx *dbgMei;
    QPushButton *bbtnAdd, *bbtnDelete, *bbtnPrnKR, *bbtnPrintSR;

    void InitIntakeMain();
    void LoadIntakeCases();
    bool DeleteIntakeCase(int KNO);

    void sbSrcClick();
    void bbtnAddClick();
    void dbgMeiDblClick();
    void bbtnDeleteClick();
    void bbtnPrintSRClick();
    void bbtnPrnKRClick();
    void dbgMeiTitleClick(int column);

    // 0 on an empty list.
    int currentKNO() const;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void openEntry(int KNO);
    void setWidths();
    bool m_shown = false;
};
