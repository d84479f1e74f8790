#pragma once
// 入院患者所在検索: where the in-patients lie at a moment, filtered by ward,
// department, sex, number, kana and address; opens the stay history.

#include "BedSearchFormU.h"
#include "InpatientSearchStore.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TNumberEdit;
class TRadioGroup;

class TFrmSrcNkanja : public TFrmBedSearch {
    Q_OBJECT
public:
    explicit TFrmSrcNkanja(QWidget *owner = nullptr);

    QComboBox *cmbKA;
    QLineEdit *edtName;
    TRadioGroup *rdgSex;
    QLineEdit *edtAdr;
    TNumberEdit *nedtID;
    QPushButton *bbtnSrc;
    QPushButton *bbtnShosai;

    void InitInpatientSearch();
    void SearchInpatients();
    void bbtnShosaiClick();
    beds::TInpatientCond Conditions() const;

protected:
    void initSearch() override { InitInpatientSearch(); }
    QList<double> columnShares() const override { return {0.10, 0.10, 0.10, 0.10, 0.20, 0.20, 0.10, 0.10}; }
};
