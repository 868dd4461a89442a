#pragma once
// The look-ups limited to the operator's enterprise. Created right after the
// organisation data module.

class TMainDM;

class TDMOper
{
public:
    explicit TDMOper(TMainDM& mainDM) : m_mainDM(mainDM) {}
    TMainDM& mainDM() { return m_mainDM; }

private:
    TMainDM& m_mainDM;
};
