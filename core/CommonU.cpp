#include "CommonU.h"

QString gstrDBSource;
QString gstrDBPass;
QString gstrUserID;
QString gstrUserNm;
int gintUserRank = 0;
int gintUserShoCD = 0;
bool gblnOpt1 = false;
bool gblnOpt2 = false;
bool gblnOpt3 = false;
int gintCustKbn = 0;
bool gblnInpC = false;
db::Query *gadoqCommon = nullptr;
db::Query *gadoqCommon2 = nullptr;

void CreateCommonQueries()
{
    FreeCommonQueries();
    gadoqCommon = new db::Query(dmMAIN->ADOCPOST);
    gadoqCommon2 = new db::Query(dmMAIN->ADOCPOST);
}

void FreeCommonQueries()
{
    delete gadoqCommon;
    delete gadoqCommon2;
    gadoqCommon = nullptr;
    gadoqCommon2 = nullptr;
}
