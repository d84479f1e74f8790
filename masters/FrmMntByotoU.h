/*
 * Declares the ward master screen. TFrmMntMaster drives the list and edit flow through the
 * protected overrides, while the public methods give named entry points that forward to the base's
 * FormShow and LoadList or to this class's own checks.
 */
#pragma once
// Ward master ("病棟メンテナンス", M_BYOTO).

#include "MntMasterKit.h"

class TFrmMntByoto : public TFrmMntMaster {
    Q_OBJECT
public:
    explicit TFrmMntByoto(QWidget *owner = nullptr);

    QPushButton *bbtnOut;

    void InitWardScreen() { FormShow(); }
    void LoadWardList() { LoadList(); }
    bool ValidateWardInput();
    // False (after its warning) while the ward has rooms.
    bool ConfirmWardDelete(int byocd);
    void bbtnOutClick();

protected:
    QString caption() const override { return QStringLiteral("病棟メンテ"); }
    // The three shares match the three grid columns: code and display flag get a quarter each, and
    // the name gets half.
    QList<double> columnShares() const override { return {0.25, 0.50, 0.25}; }
    QList<TGridColumn> gridColumns() const override;
    void prepareList(db::Query &q) override;
    QString codeField() const override { return QStringLiteral("BYOCD"); }
    void fieldsFromRow(const db::Dataset &d, int row) override;
    void clearForNew() override;
    void prepareLookup(db::Query &q, int code) override;
    // validate forwards to ValidateWardInput, so the save confirmation belongs to validation.
    bool validate() override { return ValidateWardInput(); }
    void writeRow(db::Query &q, bool exists) override;
    QString emptyListWarning() const override { return QStringLiteral("病棟が存在しません。"); }
    bool deleteRefused(const db::Dataset &d, int row) override;
    QString nameOfRow(const db::Dataset &d, int row) const override;
    void deleteRow(db::Query &q, const db::Dataset &d, int row) override;
};
