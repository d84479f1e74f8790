#pragma once
// The admission-chain repair's queries gadoqCust1..4 (CommonU.h). The main
// menu creates them after login while gintCustKbn is 1 and frees them when
// it closes.

// Creates them on dmMAIN's connection: gadoqCust1 and gadoqCust2 empty,
// gadoqCust3 setting the end of a current stretch, gadoqCust4 marking a
// current stretch deleted. Frees any created before.
void CreateCustQueries();
void FreeCustQueries();
