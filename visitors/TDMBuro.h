#pragma once
// The pass-bureau data module: look-ups of visitors, requests and the black
// list. Created after the main window.

class TMainDM;

class TDMBuro
{
public:
    explicit TDMBuro(TMainDM& mainDM);
    TMainDM& mainDM() { return m_mainDM; }

private:
    TMainDM& m_mainDM;
};
