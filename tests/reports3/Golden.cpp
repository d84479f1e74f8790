// The report tests' golden-file helpers, built into this binary so that
// golden names resolve under this folder.
#include "../reports/Golden.cpp"
