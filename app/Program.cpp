#include "Program.h"

#include "Guard.h"
#include "Interaction.h"
#include "Look.h"
#include "Unit2.h"
#include "dat.h"
#include "db_group_.h"
#include "db_machine_.h"
#include "db_net_hub__.h"
#include "db_share_permit.h"
#include "db_shares_.h"
#include "db_users_.h"
#include "pk.h"

namespace {

// Each window and the data module is owned by the Program and reached by the rest of the
// program through its global.
template <class T, class... Arguments> void create(std::unique_ptr<T>& owner, T*& global, Arguments&&... arguments) {
    owner = std::make_unique<T>(std::forward<Arguments>(arguments)...);
    global = owner.get();
}

template <class T> void destroy(std::unique_ptr<T>& owner, T*& global) {
    global = nullptr;
    owner.reset();
}

} // namespace

Program::Program() = default;

Program::~Program() {
    // Editors and the main window refer to the data module's lists: they go first, in the
    // reverse order of creation, and the connection closes with the data module.
    destroy(m_form8, Form8);
    destroy(m_form7, Form7);
    destroy(m_form6, Form6);
    destroy(m_form5, Form5);
    destroy(m_form4, Form4);
    destroy(m_form3, Form3);
    destroy(m_form2, Form2);
    destroy(m_form1, Form1);
    destroy(m_dm, DM);
}

bool Program::start() {
    look::useProgramStyle();
    create(m_form1, Form1);
    try {
        create(m_dm, DM, Form1->dataModuleControls());
    } catch (const std::exception& e) {
        platform::showError(platform::errorText(e));
        return false;
    }
    Form1->bindDataModule(*DM);
    // The editors are dialogs of the main window: they open over it.
    create(m_form2, Form2, Form1);
    create(m_form3, Form3, Form1);
    create(m_form4, Form4, Form1);
    create(m_form5, Form5, Form1);
    create(m_form6, Form6, Form1);
    create(m_form7, Form7, Form1);
    create(m_form8, Form8, Form1);
    return true;
}

void Program::showMainWindow() {
    Form1->PageControl1->setCurrentWidget(Form1->TabSheet6);
    Form1->show();
}
