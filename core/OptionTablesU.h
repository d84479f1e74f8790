#pragma once
// The tables of the optional modules (room details of the bed management,
// nursing summaries), which the client itself creates at login together
// with their M_SYSTEM rows.

// Creates M_ROOMKIN and M_SYSTEM row 1000 when the table is missing.
// False when the database refused it; nothing of it is left behind then.
bool EnsureRoomDetailTable();
// Creates D_SUMM and M_SYSTEM rows 2000, 2100-2117 and 2200 when the table is
// missing, or adds the five later columns to an older D_SUMM. False when the
// database refused it; nothing of it is left behind then.
bool EnsureSummaryTable();
// Creates M_IDTOSNO (data identification number → patient number, read by
// the EF import when the customisation number is 2; the hospital fills it)
// when it is missing. False when the database refused it.
bool EnsureIdToSnoTable();
