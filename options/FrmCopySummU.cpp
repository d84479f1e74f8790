/*
 * Lets the user pick which of nine summary groups to copy, one check box each, and keeps the
 * choice in FblnFLD1 to FblnFLD9 once OK is pressed. Boxes are indexed 1 to 9 so each index
 * matches its flag and caption, leaving slot 0 unused. chosen reads the stored flags rather than
 * the boxes, so it reflects the last confirmed choice.
 */
#include "FrmCopySummU.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFrmCopySumm::TFrmCopySumm(QWidget *owner) : TFrmOBaseDlg(owner)
{
    setObjectName(QStringLiteral("FrmCopySumm"));
    setWindowTitle(QStringLiteral("転記項目選択"));
    setTitle(QStringLiteral("転記項目選択"));

    // Index 0 stays empty so captions line up with box numbers 1 to 9.
    const QString captions[10] = {QString(),
                                  QStringLiteral("既往歴"),
                                  QStringLiteral("血液・感染・アレルギー"),
                                  QStringLiteral("保険情報"),
                                  QStringLiteral("家族構成"),
                                  QStringLiteral("身体状況"),
                                  QStringLiteral("生活支援の必要性"),
                                  QStringLiteral("医療処置の必要性"),
                                  QStringLiteral("社会的・介護力情報"),
                                  QStringLiteral("特記事項")};
    auto *body = new QVBoxLayout(pnlClient);
    for (int i = 1; i <= 9; ++i) {
        cbFLD[i] = new QCheckBox(captions[i], pnlClient);
        cbFLD[i]->setObjectName(QStringLiteral("cbFLD%1").arg(i));
        body->addWidget(cbFLD[i]);
    }
    auto button = [this](const QString &caption, const char *name) {
        auto *b = new QPushButton(caption, pnlClient);
        b->setObjectName(QLatin1String(name));
        // Auto-default is off so a focused button does not become the one Enter presses.
        b->setAutoDefault(false);
        return b;
    };
    btnSetAll = button(QStringLiteral("全て選択"), "btnSetAll");
    btnClrAll = button(QStringLiteral("全て解除"), "btnClrAll");
    // The tag holds 1 for select-all and 0 for clear-all, and the shared slot below passes it to
    // btnSetClick.
    btnSetAll->setProperty("tag", 1);
    btnClrAll->setProperty("tag", 0);
    auto *all = new QHBoxLayout;
    all->addWidget(btnSetAll);
    all->addWidget(btnClrAll);
    all->addStretch(1);
    body->addLayout(all);
    bbtnOK = button(QStringLiteral("ＯＫ"), "bbtnOK");
    bbtnCancel = button(QStringLiteral("キャンセル"), "bbtnCancel");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bbtnOK);
    buttons->addWidget(bbtnCancel);
    body->addLayout(buttons);

    for (QPushButton *b : {btnSetAll, btnClrAll})
        connect(b, &QPushButton::clicked, this, [this, b] { btnSetClick(b->property("tag").toInt()); });
    connect(bbtnOK, &QPushButton::clicked, this, &TFrmCopySumm::bbtnOKClick);
    connect(bbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFrmCopySumm::chosen(int group) const
{
    const bool flags[10] = {false, FblnFLD1, FblnFLD2, FblnFLD3, FblnFLD4, FblnFLD5, FblnFLD6, FblnFLD7, FblnFLD8, FblnFLD9};
    // A group outside 1 to 9 reads as not chosen.
    return group >= 1 && group <= 9 && flags[group];
}

void TFrmCopySumm::SetAllCopyGroups(bool on)
{
    for (int i = 1; i <= 9; ++i)
        cbFLD[i]->setChecked(on);
}

void TFrmCopySumm::bbtnOKClick()
{
    bool *flags[10] = {nullptr,   &FblnFLD1, &FblnFLD2, &FblnFLD3, &FblnFLD4,
                       &FblnFLD5, &FblnFLD6, &FblnFLD7, &FblnFLD8, &FblnFLD9};
    // The flags change only here; Cancel rejects and leaves the previous choice as it was.
    for (int i = 1; i <= 9; ++i)
        *flags[i] = cbFLD[i]->isChecked();
    accept();
}
