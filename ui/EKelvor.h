#pragma once
// The form unit: the main window TfmKelvor and its two commands, Calculate ("Расчет") and Clear ("Очистить").
// The form only reads and writes field texts; every number comes from the calculation core.

#include <QDialog>

#include "ui/error_report.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvor {

class TfmKelvor : public QDialog {
  Q_OBJECT

 public:
  // decimalSeparator is the process's one separator, read once at start-up: the only one accepted in the
  // input fields and the one written into the results.
  explicit TfmKelvor(char decimalSeparator, QWidget* parent = nullptr);

  // Replaces the error report; tests record the box instead of running a modal one.
  void SetErrorPresenter(ErrorPresenter presenter);

  // Calculate: reads the thirteen inputs, checks the rules, computes and shows the results. Throws the
  // conversion error or a floating-point error; a button click routes either to the error report.
  void bProcessClick();
  // Clear: empties the results and shows "Готов ...". Never touches an input field.
  void bClearClick();

  // Inputs, in the order Calculate reads them.
  QLineEdit* eD1 = nullptr;
  QLineEdit* eD2 = nullptr;
  QLineEdit* eh = nullptr;
  QLineEdit* eBr = nullptr;
  QLineEdit* edz = nullptr;
  QLineEdit* eR1 = nullptr;
  QLineEdit* eR2 = nullptr;
  QLineEdit* eHH = nullptr;
  QLineEdit* eSS = nullptr;
  QLineEdit* eDD = nullptr;
  QLineEdit* eLambda = nullptr;
  QLineEdit* eFREQ = nullptr;
  QLineEdit* eEd = nullptr;
  // Results, in the order Calculate writes them.
  QLineEdit* eN = nullptr;
  QLineEdit* eR = nullptr;
  QLineEdit* eL = nullptr;
  QLineEdit* eId = nullptr;
  QLineEdit* eP = nullptr;
  QLineEdit* eF = nullptr;
  QLineEdit* eK1 = nullptr;
  QLineEdit* eK2 = nullptr;
  // Status: "Готов ...", "Ждите ..." or the message of the first broken rule.
  QLineEdit* eReady = nullptr;

  QLabel* Image1 = nullptr;
  QPushButton* bProcess = nullptr;
  QPushButton* bClear = nullptr;
  QPushButton* bbExit = nullptr;

 protected:
  // Escape does nothing: no button answers it, and the window neither closes nor hides. Nor does Enter with
  // Shift, Ctrl or Alt: only a plain Enter clicks the default button.
  void keyPressEvent(QKeyEvent* event) override;
  // Keeps the buttons from clicking themselves on Enter with Shift, Ctrl or Alt, and centres the window when
  // it is first exposed.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  void ClearResults();
  // Moves the window so that its frame, as the window manager drew it, is centred on the screen's available
  // area.
  void CentreFrameOnScreen();
  // Runs a command at the event boundary: no exception crosses Qt's dispatch, each one becomes one report.
  template <typename Command>
  void RunCommand(Command command);

  char decimalSeparator_;
  ErrorPresenter errorPresenter_ = ShowErrorBox;
  bool centreWhenExposed_ = true;  // until the first exposure has centred the window
};

}  // namespace kelvor
