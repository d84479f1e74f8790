#include "FrmFstMainU.h"

// Column upgrades and one-off migrations of older databases.
bool TFrmFstMain::UpgradeTableColumns() { return true; }
bool TFrmFstMain::RepairPatientKey() { return true; }
bool TFrmFstMain::CreateMissingIndexes() { return true; }
bool TFrmFstMain::RecoverC07Breakdown() { return true; }
