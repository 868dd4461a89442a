#pragma once
// The organisation data module: departments, professions, enterprises and
// the organisation tree. Created right after the main data module.

class TMainDM;

class TDMFirm
{
public:
    explicit TDMFirm(TMainDM& mainDM) : m_mainDM(mainDM) {}
    TMainDM& mainDM() { return m_mainDM; }

private:
    TMainDM& m_mainDM;
};
