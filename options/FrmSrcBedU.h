#pragma once
// 空床検索: the rooms with a free bed at a moment, filtered by ward,
// category, sex rule and private rooms; printed or written as CSV
// (VacancyStore does the work).

#include "BedSearchFormU.h"
#include "VacancyStore.h"
#include "print/plPrev.h"
#include "print/plSetPrinter.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QPushButton;
class TRadioGroup;

class TFrmSrcBed : public TFrmBedSearch {
    Q_OBJECT
public:
    explicit TFrmSrcBed(QWidget *owner = nullptr);

    QComboBox *cmbBKSYU;
    TRadioGroup *rgrpRSex;
    QCheckBox *cbKositu;
    QCheckBox *cbAki;
    QPushButton *bbtnSrc;
    QPushButton *bbtnPrint;
    QPushButton *bbtnCSV;

    TplSetPrinter plSetPrinter1;
    TplPrev plPrev1;
    QList<beds::TVacancyRow> FaryOut;

    void InitVacancySearch();
    void SearchVacantBeds();
    void CollectVacancyRows();
    void ExportVacancyCsv();
    void PrintVacancyList();
    void bbtnCSVClick();
    void bbtnPrintClick();
    beds::TVacancyCond Conditions() const;

protected:
    void initSearch() override { InitVacancySearch(); }
    QList<double> columnShares() const override { return {0.20, 0.20, 0.10, 0.10, 0.10, 0.10, 0.10, 0.10}; }

private:
    // The conditions of the grid's statement.
    std::optional<beds::TVacancyCond> m_searched;
};
