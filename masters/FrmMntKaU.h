/*
 * Declares the department screen as a TFrmMntMaster subclass. InitDeptScreen and LoadDeptList
 * forward to the frame's FormShow and LoadList, and the protected overrides hand the frame its
 * caption, column shares, SQL and row handling.
 */
#pragma once
// Department master ("診療科メンテナンス", M_KA).

#include "MntMasterKit.h"

class TFrmMntKa : public TFrmMntMaster {
    Q_OBJECT
public:
    explicit TFrmMntKa(QWidget *owner = nullptr);

    QLineEdit *edtRName;
    QCheckBox *cbJogai;

    void InitDeptScreen() { FormShow(); }
    void LoadDeptList() { LoadList(); }
    bool ValidateDeptInput();
    // False (after its warning) when a stay row of any version uses the department.
    bool ConfirmDeptDelete(int kacd);

protected:
    QString caption() const override { return QStringLiteral("RIV2"); }
    // There is one share per column of gridColumns, in the same order, so both lists must keep
    // five entries.
    QList<double> columnShares() const override { return {0.14, 0.30, 0.15, 0.20, 0.20}; }
    QList<TGridColumn> gridColumns() const override;
    void prepareList(db::Query &q) override;
    QString codeField() const override { return QStringLiteral("KACD"); }
    void fieldsFromRow(const db::Dataset &d, int row) override;
    void clearForNew() override;
    void prepareLookup(db::Query &q, int code) override;
    bool validate() override { return ValidateDeptInput(); }
    void writeRow(db::Query &q, bool exists) override;
    QString emptyListWarning() const override { return QStringLiteral("診療科が存在しません。"); }
    bool deleteRefused(const db::Dataset &d, int row) override;
    QString nameOfRow(const db::Dataset &d, int row) const override;
    void deleteRow(db::Query &q, const db::Dataset &d, int row) override;
};
