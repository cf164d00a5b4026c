#include "Program.h"

#include "Guard.h"
#include "Interaction.h"
#include "Unit2.h"
#include "dat.h"
#include "db_group_.h"
#include "db_machine_.h"
#include "db_net_hub__.h"
#include "db_share_permit.h"
#include "db_shares_.h"
#include "db_users_.h"
#include "pk.h"

Program::Program() = default;

Program::~Program() {
    // Editors and the main window refer to the data module's lists: they go first, in the
    // reverse order of creation, and the connection closes with the data module.
    Form8 = nullptr;
    m_form8.reset();
    Form7 = nullptr;
    m_form7.reset();
    Form6 = nullptr;
    m_form6.reset();
    Form5 = nullptr;
    m_form5.reset();
    Form4 = nullptr;
    m_form4.reset();
    Form3 = nullptr;
    m_form3.reset();
    Form2 = nullptr;
    m_form2.reset();
    Form1 = nullptr;
    m_form1.reset();
    DM = nullptr;
    m_dm.reset();
}

bool Program::start() {
    m_form1 = std::make_unique<TForm1>();
    Form1 = m_form1.get();
    try {
        m_dm = std::make_unique<TDM>(Form1->dataModuleControls());
    } catch (const std::exception& e) {
        platform::showError(platform::errorText(e));
        return false;
    }
    DM = m_dm.get();
    Form1->bindDataModule(*DM);
    m_form2 = std::make_unique<TForm2>();
    Form2 = m_form2.get();
    m_form3 = std::make_unique<TForm3>();
    Form3 = m_form3.get();
    m_form4 = std::make_unique<TForm4>();
    Form4 = m_form4.get();
    m_form5 = std::make_unique<TForm5>();
    Form5 = m_form5.get();
    m_form6 = std::make_unique<TForm6>();
    Form6 = m_form6.get();
    m_form7 = std::make_unique<TForm7>();
    Form7 = m_form7.get();
    m_form8 = std::make_unique<TForm8>();
    Form8 = m_form8.get();
    return true;
}

void Program::showMainWindow() {
    Form1->PageControl1->setCurrentWidget(Form1->TabSheet6);
    Form1->show();
}
