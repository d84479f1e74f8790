#include "FrmOptMenu1U.h"

#include "FrmMainMenuU.h"
#include "FrmMntRoomkinU.h"
#include "FrmOutByoBedU.h"
#include "FrmOutByoShoU.h"
#include "FrmSrcBedU.h"
#include "FrmSrcNkanjaU.h"
#include "ui/Ui.h"

#include <QPushButton>
#include <QVBoxLayout>

// Main-menu button of the bed-management option; the menu enables it while
// the option is switched on.
RIV2_MAIN_MENU_SCREEN(bbtnOpt1, MainMenuModal<TFrmOptMenu1>());

namespace {
template <class TForm>
std::function<void(QWidget &)> modal()
{
    return [](QWidget &owner) {
        std::unique_ptr<TForm> f(new TForm(&owner));
        Ui::execModal(f.get());
    };
}

// A screen opened modally after the bed menus' ward check.
template <class TForm>
std::function<void(QWidget &)> checkedModal(const QString &caption)
{
    return [caption](QWidget &owner) {
        if (BedWardCheck(&owner, caption))
            modal<TForm>()(owner);
    };
}
}  // namespace

TFrmOptMenu1::TFrmOptMenu1(QWidget *owner) : TFrmOBase(owner)
{
    setObjectName(QStringLiteral("FrmOptMenu1"));
    setWindowTitle(QStringLiteral("簡易病床管理"));
    setTitle(QStringLiteral("簡易病床管理"));
    auto *l = new QVBoxLayout(pnlClient);
    l->setContentsMargins(40, 16, 40, 16);
    l->setSpacing(10);
    // The searches check for a shown ward themselves.
    bbtnO1 = addButton(QStringLiteral("bbtnO1"), QStringLiteral("空床検索"), modal<TFrmSrcBed>());
    bbtnO2 = addButton(QStringLiteral("bbtnO2"), QStringLiteral("入院患者所在検索"), modal<TFrmSrcNkanja>());
    bbtnO3 = addButton(QStringLiteral("bbtnO3"), QStringLiteral("病棟別病床情報一覧"),
                       checkedModal<TFrmOutByoBed>(QStringLiteral("RIV2")));
    bbtnO4 = addButton(QStringLiteral("bbtnO4"), QStringLiteral("病室使用情報詳細"),
                       checkedModal<TFrmOutByoSho>(QStringLiteral("ROVⅡ")));
    bbtnO5 = addButton(QStringLiteral("bbtnO5"), QStringLiteral("病室詳細メンテ"),
                       [](QWidget &owner) { OpenRoomDetailMaint(owner); });
    l->addStretch(1);
    resize(360, 380);
}

QPushButton *TFrmOptMenu1::addButton(const QString &name, const QString &caption,
                                     std::function<void(QWidget &)> opener)
{
    auto *b = new QPushButton(caption, pnlClient);
    b->setObjectName(name);
    b->setMinimumHeight(40);
    b->setEnabled(bool(opener));
    m_openers.insert(b, std::move(opener));
    static_cast<QVBoxLayout *>(pnlClient->layout())->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, b] { OpenScreen(b); });
    return b;
}

void TFrmOptMenu1::OpenScreen(QPushButton *b)
{
    const auto opener = m_openers.value(b);
    if (!opener || !b->isEnabled())
        return;
    try {
        opener(*this);
    } catch (const std::exception &ex) {
        Ui::error(QString::fromUtf8(ex.what()), QStringLiteral("RIV2"), this);
    }
}
