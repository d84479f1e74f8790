#pragma once
// 病室使用情報詳細: one line per bed of every room taking part at a moment
// (RoomUseStore does the work); print only.

#include "BedMomentDlgU.h"
#include "RoomUseStore.h"

class TFrmOutByoSho : public TFrmBedMomentDlg {
    Q_OBJECT
public:
    explicit TFrmOutByoSho(QWidget *owner = nullptr);

    QList<beds::TRoomUseLine> aryOut;

    void FormShow() override;
    void LoadRoomUseWards();
    beds::TRoomUseCond Conditions() const;
    void CollectRoomUse();
    void PrintRoomUse();
    void bbtnPrintClick() override;
};
