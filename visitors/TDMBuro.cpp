#include "visitors/TDMBuro.h"

TDMBuro::TDMBuro(TMainDM& mainDM) : m_mainDM(mainDM) {}
