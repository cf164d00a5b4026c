#pragma once

#include <memory>

class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm6;
class TForm7;
class TForm8;
class TDM;

// The program's windows and data module, created once each in the order of start-up: the main
// window first (the data module writes its captions while it opens its lists), then the data
// module, which connects, then the seven editors, hidden. The globals Form1, DM, Form2 … Form8
// point at them while the Program lives.
class Program {
public:
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Creates everything; when the data module cannot be created (connection refused, login
    // cancelled, a first list refused) shows the error box and returns false, with no window
    // shown.
    bool start();
    // Shows the main window with the tab "Сводка по машине" active.
    void showMainWindow();

private:
    std::unique_ptr<TForm1> m_form1;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TForm2> m_form2;
    std::unique_ptr<TForm3> m_form3;
    std::unique_ptr<TForm4> m_form4;
    std::unique_ptr<TForm5> m_form5;
    std::unique_ptr<TForm6> m_form6;
    std::unique_ptr<TForm7> m_form7;
    std::unique_ptr<TForm8> m_form8;
};
