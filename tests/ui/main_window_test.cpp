// The main window as the user meets it: its frame, every control where it belongs with its text, the
// keyboard, and the error report's box.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/form_texts.h"
#include "ui/EKelvor.h"
#include "ui/application_title.h"
#include "ui/window_look.h"

namespace kelvor {
namespace {

// One expected control. The placement test reads all the fields, and the font test takes the width
// again as the measured width of a label's text.
struct ControlRow {
  const char* name;
  const char* parent;  // "fmKelvor" for the window itself
  QRect geometry;      // width 0: sized to its text
  const char* text;    // caption; nullptr: the input's default text
};

// The layout as the window's design gives it, positions relative to the parent's client area.
const ControlRow Controls[] = {
    {"Image1", "fmKelvor", {16, 16, 153, 153}, ""},
    {"GroupBox1", "fmKelvor", {184, 8, 249, 73}, "Программа Kelvor V1.0:"},
    {"GroupBox2", "fmKelvor", {448, 8, 153, 73}, "Контактная информация:"},
    {"GroupBox5", "fmKelvor", {184, 96, 201, 73}, "Остаточная индукция Br, Тл:"},
    {"GroupBox6", "fmKelvor", {400, 96, 201, 73}, "Фактор упаковки Lambda:"},
    {"GroupBox3", "fmKelvor", {16, 176, 289, 161}, "Параметры кольцевого магнита:"},
    {"GroupBox4", "fmKelvor", {320, 176, 281, 73}, "Параметры источника питания:"},
    {"GroupBox8", "fmKelvor", {320, 256, 281, 217}, "Расчетные значения:"},
    {"GroupBox7", "fmKelvor", {16, 344, 289, 217}, "Параметры дифференциального соленоида:"},
    {"eReady", "fmKelvor", {320, 496, 281, 21}, "Готов ..."},
    {"bProcess", "fmKelvor", {320, 536, 75, 25}, "Расчет"},
    {"bClear", "fmKelvor", {424, 536, 73, 25}, "Очистить"},
    {"bbExit", "fmKelvor", {528, 536, 75, 25}, "Выход"},
    {"Label5", "GroupBox1", {8, 16, 233, 13}, "Магнитоэлектрический привод:"},
    {"Label9", "GroupBox1", {8, 32, 233, 13}, "кольцевой (цилиндрический) магнит"},
    {"Label4", "GroupBox1", {8, 48, 233, 13}, "в дифференциальном соленоиде"},
    {"Label1", "GroupBox2", {8, 16, 0, 13}, "Проект Kelvor"},
    {"Label2", "GroupBox2", {8, 32, 0, 13}, "E-mail: нет"},
    {"Label3", "GroupBox2", {8, 48, 0, 13}, "URL: нет"},
    {"Label6", "GroupBox5", {8, 16, 168, 13}, "Феррит бария, стронция 0.2 - 0.4"},
    {"Label7", "GroupBox5", {8, 32, 131, 13}, "Самарий-кобальт 0.8 - 1.0"},
    {"Label8", "GroupBox5", {8, 48, 144, 13}, "Неодим-железо-бор 1.0 - 1.2"},
    {"Label10", "GroupBox6", {8, 16, 126, 13}, "Намотка внавал 0.5 - 0.6"},
    {"Label11", "GroupBox6", {8, 32, 159, 13}, "Намотка виток к витку 0.6 - 0.7"},
    {"Label12", "GroupBox6", {8, 48, 122, 13}, "Намотка шиной 0.7 - 0.8"},
    {"Label13", "GroupBox3", {8, 16, 195, 13}, "(для цилиндрического магнита D1 = 0)"},
    {"Label32", "GroupBox7", {8, 16, 232, 13}, "Дифф. соленоид состоит из двух одинаковых"},
    {"Label35", "GroupBox7", {8, 32, 242, 13}, "катушек со встречным направлением намотки,"},
    {"Label36", "GroupBox7", {8, 48, 224, 13}, "катушки включены в цепь последовательно"},
    {"eD1", "GroupBox3", {8, 32, 65, 21}, nullptr},
    {"Label14", "GroupBox3", {80, 40, 132, 13}, "Диаметр отверстия D1, м"},
    {"eD2", "GroupBox3", {8, 56, 65, 21}, nullptr},
    {"Label15", "GroupBox3", {80, 64, 167, 13}, "Внешний диаметр магнита D2, м"},
    {"eh", "GroupBox3", {8, 80, 65, 21}, nullptr},
    {"Label16", "GroupBox3", {80, 88, 106, 13}, "Высота магнита h, м"},
    {"eBr", "GroupBox3", {8, 104, 65, 21}, nullptr},
    {"Label17", "GroupBox3", {80, 112, 141, 13}, "Остаточная индукция Br, Тл"},
    {"edz", "GroupBox3", {8, 128, 65, 21}, nullptr},
    {"Label30", "GroupBox3", {80, 136, 169, 13}, "Сдвиг относительно центра dz, м"},
    {"eR1", "GroupBox7", {8, 64, 65, 21}, nullptr},
    {"Label18", "GroupBox7", {80, 72, 128, 13}, "Внутренний радиус R1, м"},
    {"eR2", "GroupBox7", {8, 88, 65, 21}, nullptr},
    {"Label19", "GroupBox7", {80, 96, 114, 13}, "Внешний радиус R2, м"},
    {"eHH", "GroupBox7", {8, 112, 65, 21}, nullptr},
    {"Label20", "GroupBox7", {80, 120, 141, 13}, "Высота одной катушки H, м"},
    {"eSS", "GroupBox7", {8, 136, 65, 21}, nullptr},
    {"Label37", "GroupBox7", {80, 144, 177, 13}, "Расстояние между катушками s, м"},
    {"eDD", "GroupBox7", {8, 160, 65, 21}, nullptr},
    {"Label21", "GroupBox7", {80, 168, 116, 13}, "Диаметр провода D, м"},
    {"eLambda", "GroupBox7", {8, 184, 65, 21}, nullptr},
    {"Label22", "GroupBox7", {80, 192, 152, 13}, "Фактор упаковки Lambda (<1)"},
    {"eFREQ", "GroupBox4", {8, 16, 65, 21}, nullptr},
    {"Label23", "GroupBox4", {80, 24, 60, 13}, "Частота, Гц"},
    {"eEd", "GroupBox4", {8, 40, 65, 21}, nullptr},
    {"Label24", "GroupBox4", {80, 48, 150, 13}, "Действующее напряжение, В"},
    {"eN", "GroupBox8", {8, 16, 65, 21}, ""},
    {"Label31", "GroupBox8", {80, 24, 161, 13}, "Число витков (на одну катушку)"},
    {"eR", "GroupBox8", {8, 40, 65, 21}, ""},
    {"Label25", "GroupBox8", {80, 48, 191, 13}, "Сопротивление дифф. соленоида, Ом"},
    {"eL", "GroupBox8", {8, 64, 65, 21}, ""},
    {"Label26", "GroupBox8", {80, 72, 186, 13}, "Индуктивность дифф. соленоида, Гн"},
    {"eId", "GroupBox8", {8, 88, 65, 21}, ""},
    {"Label27", "GroupBox8", {80, 96, 182, 13}, "Потребляемый действующий ток, А"},
    {"eP", "GroupBox8", {8, 112, 65, 21}, ""},
    {"Label28", "GroupBox8", {80, 120, 148, 13}, "Потребляемая мощность, Вт"},
    {"eF", "GroupBox8", {8, 136, 65, 21}, ""},
    {"Label29", "GroupBox8", {80, 144, 193, 13}, "Развиваемое действующее усилие, Н"},
    {"eK1", "GroupBox8", {8, 160, 65, 21}, ""},
    {"Label34", "GroupBox8", {80, 168, 149, 13}, "Усилие на единицу тока, Н/А"},
    {"eK2", "GroupBox8", {8, 184, 65, 21}, ""},
    {"Label33", "GroupBox8", {80, 192, 183, 13}, "Усилие на единицу мощности, Н/Вт"},
};

// The order is a ring that starts at the control focused when the window opens; the tab test wraps
// from the last entry to the first. A control added to the tab chain needs its place here.
const char* const TabOrder[] = {
    "bProcess", "bClear", "bbExit", "eD1", "eD2", "eh", "eBr", "edz", "eR1", "eR2", "eHH", "eSS",   "eDD",
    "eLambda",  "eFREQ",  "eEd",    "eN",  "eR",  "eL", "eId", "eP",  "eF",  "eK1", "eK2", "eReady"};

// Looks up the text for table rows whose text is nullptr. A name that is not in FormInputs records
// a failure and gives a null string, and the calling test carries on.
QString DefaultText(std::string_view control) {
  for (const FormInput& input : FormInputs) {
    if (input.control == control) {
      return QString::fromUtf8(input.defaultText.data(), static_cast<qsizetype>(input.defaultText.size()));
    }
  }
  ADD_FAILURE() << control << " is no input field";
  return {};
}

// Tries the widget kinds that have a text or title. A label that shows a picture has an empty
// text, and any other kind gives a null string; both compare equal to the "" that the table uses.
QString TextOf(const QWidget* widget) {
  if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
  if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (auto* box = qobject_cast<const QGroupBox*>(widget)) return box->title();
  if (auto* button = qobject_cast<const QPushButton*>(widget)) return button->text();
  return {};
}

class MainWindow : public ::testing::Test {
 protected:
  // The window is built but not shown, so tests of texts and geometry run without it on the
  // screen. Those that need focus or keys call ShowActive first.
  MainWindow() : form_('.') {
    form_.SetErrorPresenter([this](const ErrorBox& box) { reports_.push_back(box); });
  }
  // Qt reports a focus widget only while one of its windows is active, so the keyboard tests must
  // wait for activation before they send keys or ask for the focus.
  void ShowActive() {
    form_.show();
    QApplication::setActiveWindow(&form_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  }
  QWidget* Control(const char* name) { return form_.findChild<QWidget*>(QString::fromLatin1(name)); }
  // Gives the name rather than the pointer so that a failed comparison prints readably; with
  // nothing focused it is a null string.
  QString Focused() {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
  }

  TfmKelvor form_;
  std::vector<ErrorBox> reports_;
};

TEST_F(MainWindow, HasAFixedFrameWithMinimiseButNoMaximise) {
  EXPECT_EQ(form_.objectName(), QStringLiteral("fmKelvor"));
  EXPECT_EQ(form_.windowTitle(), QStringLiteral("Kelvor V1.0 Demo"));
  EXPECT_EQ(form_.size(), QSize(617, 573));
  // Equal minimum and maximum sizes are what stop the user from resizing the window.
  EXPECT_EQ(form_.minimumSize(), form_.maximumSize());
  const Qt::WindowFlags flags = form_.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(form_.windowIcon().isNull());
}

TEST_F(MainWindow, OpensCentredWithTheFocusOnCalculate) {
  ShowActive();
  const QRect screen = form_.screen()->availableGeometry();
  // One pixel of tolerance allows for rounding: a frame 617 wide on a screen 1024 wide leaves 407
  // pixels, which cannot be split evenly. The frame is measured, title bar and borders included,
  // within the area that panels leave free.
  EXPECT_LE(std::abs(form_.frameGeometry().center().x() - screen.center().x()), 1);
  EXPECT_LE(std::abs(form_.frameGeometry().center().y() - screen.center().y()), 1);
  EXPECT_EQ(Focused(), QStringLiteral("bProcess"));
  EXPECT_TRUE(form_.bProcess->isDefault());
}

TEST_F(MainWindow, PlacesEveryControlInItsParentWithItsText) {
  for (const ControlRow& row : Controls) {
    SCOPED_TRACE(row.name);
    QWidget* control = Control(row.name);
    // Ends the whole test if a control is missing, since the lines below use the pointer.
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->parentWidget()->objectName(), QString::fromLatin1(row.parent));
    // Such a label takes its width from its text and so from the font in use. Label1, for example,
    // is held to position (8, 16) and height 13, and its width is left open.
    if (row.geometry.width() == 0) {
      EXPECT_EQ(control->pos(), row.geometry.topLeft());
      EXPECT_EQ(control->height(), row.geometry.height());
    } else {
      EXPECT_EQ(control->geometry(), row.geometry);
    }
    EXPECT_EQ(TextOf(control), row.text ? QString::fromUtf8(row.text) : DefaultText(row.name));
  }
  // The picture is 3 pixels smaller each way than the 153 by 153 control that holds it.
  EXPECT_EQ(form_.Image1->pixmap().size(), QSize(150, 150));
}

TEST_F(MainWindow, ColoursTheCaptionsOfTheTitleAndContactBoxes) {
  EXPECT_EQ(Control("GroupBox1")->palette().color(QPalette::WindowText), QColor(128, 0, 128));
  EXPECT_EQ(Control("GroupBox2")->palette().color(QPalette::WindowText), QColor(128, 0, 0));
  // Child widgets inherit their parent's palette in Qt, so the labels inside the two coloured
  // boxes turn purple or dark red too unless they are set back to black.
  for (const char* label : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label9"}) {
    EXPECT_EQ(Control(label)->palette().color(QPalette::WindowText), QColor(0, 0, 0)) << label;
  }
  // These are the three labels of GroupBox1. They are 233 wide with 8 pixels free on both sides of
  // the 249-pixel box, so their width is not that of their text.
  for (const char* label : {"Label4", "Label5", "Label9"}) {
    EXPECT_TRUE(qobject_cast<QLabel*>(Control(label))->alignment().testFlag(Qt::AlignHCenter)) << label;
  }
}

// The widths of the layout are the widths of the texts in "MS Sans Serif" at 11 pixels.
TEST_F(MainWindow, LabelsMeasureTheirTextsInTheWindowFont) {
  // With a substitute font the widths would differ for no fault of the layout, so the test is
  // skipped.
  if (!HasWindowFontFile()) GTEST_SKIP() << WindowFontFile << " is missing (package fonts-wine)";
  EXPECT_EQ(QFontMetrics(form_.font()).height(), 13);
  int measured = 0;
  for (const ControlRow& row : Controls) {
    auto* label = qobject_cast<QLabel*>(Control(row.name));
    // Passes over what has no text width to compare: other widgets, the picture, labels sized to
    // their text, and the centred labels, whose width is that of a full line. The null test must
    // stay first because the others use the pointer.
    if (label == nullptr || !label->pixmap().isNull() || row.geometry.width() == 0 ||
        label->alignment().testFlag(Qt::AlignHCenter)) {
      continue;
    }
    EXPECT_EQ(QFontMetrics(label->font()).horizontalAdvance(label->text()), row.geometry.width()) << row.name;
    ++measured;
  }
  // Guards against a loop that passes over too much and so checks nothing. Of the 37 text labels
  // in the table, 3 are centred and 3 have width 0, which leaves 31; adding a measured label
  // changes this number.
  EXPECT_EQ(measured, 31);
}

// Whatever font is in use, no text is cut off and no two controls in one parent overlap.
TEST_F(MainWindow, ClipsNoTextAndOverlapsNoNeighbour) {
  QList<QWidget*> parents = form_.findChildren<QWidget*>();
  // findChildren does not return the window itself, yet its group boxes and buttons are to be
  // checked as neighbours too.
  parents.append(&form_);
  for (QWidget* parent : parents) {
    const QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
      // A child that is a window of its own has its position in screen coordinates, which cannot
      // be compared with the parent's area.
      if (child->isWindow()) continue;
      EXPECT_TRUE(parent->rect().contains(child->geometry())) << child->objectName().toStdString();
      for (QWidget* other : children) {
        if (other != child && !other->isWindow()) {
          // Controls that merely touch pass, since intersects needs a shared pixel.
          EXPECT_FALSE(child->geometry().intersects(other->geometry()))
              << child->objectName().toStdString() << " overlaps " << other->objectName().toStdString();
        }
      }
      const QFontMetrics metrics(child->font());
      if (auto* label = qobject_cast<QLabel*>(child); label && label->pixmap().isNull()) {
        EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width())
            << label->objectName().toStdString();
        EXPECT_LE(metrics.height(), label->height()) << label->objectName().toStdString();
      }
      if (auto* box = qobject_cast<QGroupBox*>(child)) {
        // The title must leave 16 pixels of the box's width free.
        EXPECT_LE(metrics.horizontalAdvance(box->title()) + 16, box->width())
            << box->objectName().toStdString();
      }
      if (auto* button = qobject_cast<QPushButton*>(child)) {
        // iconSize gives the style's size even for a button without an icon, so such a button is
        // held to a slightly stricter limit.
        EXPECT_LE(metrics.horizontalAdvance(button->text()) + button->iconSize().width() + 8, button->width())
            << button->objectName().toStdString();
      }
    }
  }
}

TEST_F(MainWindow, TabAndShiftTabFollowTheOrderOfTheWindow) {
  ShowActive();
  const int count = static_cast<int>(std::size(TabOrder));
  for (int step = 1; step <= count; ++step) {
    // The receiver is looked up again at each step, so the key goes to the control that the
    // previous Tab reached.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The remainder closes the ring: with 25 entries, step 1 expects entry 1 (bClear) and step 25
    // expects entry 0 (bProcess) again.
    EXPECT_EQ(Focused(), QString::fromLatin1(TabOrder[step % count])) << "after " << step << " Tab";
  }
  for (int step = 1; step <= count; ++step) {
    // Qt delivers Shift+Tab as Key_Backtab with Shift held, not as Key_Tab.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    // Runs the ring backwards from entry 0: step 1 expects entry 24 (eReady), and step 25 is back
    // at bProcess.
    EXPECT_EQ(Focused(), QString::fromLatin1(TabOrder[(count - step) % count]))
        << "after " << step << " Shift+Tab";
  }
}

TEST_F(MainWindow, EnterClicksTheDefaultButtonOrTheFocusedOne) {
  ShowActive();
  // From an edit box, Enter must reach the default button, so a filled eN shows that bProcess was
  // clicked.
  Control("eDD")->setFocus();
  QTest::keyClick(Control("eDD"), Qt::Key_Return);
  EXPECT_EQ(form_.eN->text(), QStringLiteral("1910"));  // Calculate ran
  EXPECT_TRUE(form_.bProcess->isDefault());

  form_.bClear->setFocus();
  EXPECT_TRUE(form_.bClear->isDefault());  // the default frame follows the focus among the buttons
  QTest::keyClick(form_.bClear, Qt::Key_Return);
  EXPECT_EQ(form_.eN->text(), QString());  // Clear ran
  Control("eD1")->setFocus();
  EXPECT_TRUE(form_.bProcess->isDefault());  // and returns to Calculate when the focus leaves them

  // Exit comes last because it closes the window, and the steps before it need the window active.
  form_.bbExit->setFocus();
  QTest::keyClick(form_.bbExit, Qt::Key_Return);
  EXPECT_FALSE(form_.isVisible());  // Exit closed the window
  EXPECT_TRUE(reports_.empty());
}

// Only a plain Enter clicks: with Shift, Ctrl or Alt held, neither Enter nor keypad Enter clicks the focused
// button, or the default one from an edit box.
TEST_F(MainWindow, EnterWithShiftCtrlOrAltClicksNothing) {
  ShowActive();
  const Qt::KeyboardModifiers modifiers[] = {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier};
  // The edit box covers the way through the default button; the three buttons cover a click on the
  // focused one.
  for (const char* focused : {"eD1", "bProcess", "bClear", "bbExit"}) {
    for (const Qt::KeyboardModifiers modifier : modifiers) {
      // Qt tells the two keys apart: the main one is Key_Return, while the keypad's is Key_Enter
      // and carries KeypadModifier. With four controls and three modifiers that makes 24 presses.
      for (const auto& [key, keypad] :
           {std::pair{Qt::Key_Return, Qt::NoModifier}, std::pair{Qt::Key_Enter, Qt::KeypadModifier}}) {
        const std::string pressed = QKeySequence(modifier | keypad | key).toString().toStdString();
        form_.eN->setText(QStringLiteral("left as it was"));  // Calculate or Clear would change it
        Control(focused)->setFocus();
        QTest::keyClick(Control(focused), key, modifier | keypad);
        EXPECT_TRUE(form_.isVisible()) << focused << " closed the window on " << pressed;
        EXPECT_EQ(form_.eN->text(), QStringLiteral("left as it was"))
            << focused << " ran a command on " << pressed;
      }
    }
  }
  form_.bClear->setFocus();
  // KeypadModifier marks where the key is and is not a key held down, so a check that refused
  // Enter whenever any modifier is set would fail here.
  QTest::keyClick(form_.bClear, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(form_.eN->text(), QString());  // a plain keypad Enter still clicks
  EXPECT_TRUE(reports_.empty());
}

TEST_F(MainWindow, EscapeChangesNothingAndClosesNothing) {
  ShowActive();
  Control("eD2")->setFocus();
  // A QDialog answers Escape by rejecting itself, which hides it. The key is sent to an edit box,
  // a button and the window itself, so that none of these ways closes it.
  QTest::keyClick(Control("eD2"), Qt::Key_Escape);
  QTest::keyClick(form_.bProcess, Qt::Key_Escape);
  QTest::keyClick(&form_, Qt::Key_Escape);
  EXPECT_TRUE(form_.isVisible());
  EXPECT_EQ(form_.result(), 0);
  EXPECT_EQ(qobject_cast<QLineEdit*>(Control("eD2"))->text(), QStringLiteral("0.009"));
  EXPECT_EQ(form_.eN->text(), QString());
  EXPECT_EQ(form_.eReady->text(), QStringLiteral("Готов ..."));
}

// What the real report showed while it was open, read once its event loop runs, before OK closes it.
struct ShownBox {
  QString caption, text;
  // The starting values from here down are the opposite of what the tests expect, so a box that
  // was never read cannot pass for a correct one.
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  Qt::WindowModality modality = Qt::NonModal;
  Qt::TextFormat format = Qt::AutoText;
  bool hasParent = true;
  bool fitsTheScreen = false;  // the whole box, OK button included, within the screen's available area
};

ShownBox Show(const ErrorBox& report) {
  ShownBox shown;
  // The timer must be set before the report opens, because ShowErrorBox returns only when the box
  // is closed. The box's own event loop then runs this function, which may fill the local by
  // reference as Show is still waiting.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    shown.caption = box->windowTitle();
    shown.text = box->text();
    shown.icon = box->icon();
    shown.buttons = box->standardButtons();
    shown.modality = box->windowModality();
    shown.format = box->textFormat();
    shown.hasParent = box->parentWidget() != nullptr;
    shown.fitsTheScreen = box->screen()->availableGeometry().contains(box->frameGeometry());
    // Must come last: the click closes the box, and everything has to be read from it before that.
    box->button(QMessageBox::Ok)->click();
  });
  ShowErrorBox(report);
  return shown;
}

// The real report: an application-modal box with no parent window, the title as caption, the stop icon and
// OK.
TEST(ErrorReport, ShowsAnApplicationModalStopBoxWithOkAlone) {
  const ShownBox shown =
      Show(MakeErrorBox(QStringLiteral("Calc"), QStringLiteral("Floating point overflow")));
  EXPECT_EQ(shown.caption, QStringLiteral("Calc"));
  // The full stop is added by MakeErrorBox; the text passed in has none.
  EXPECT_EQ(shown.text, QStringLiteral("Floating point overflow."));
  EXPECT_EQ(shown.icon, QMessageBox::Critical);
  EXPECT_EQ(shown.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_EQ(shown.modality, Qt::ApplicationModal);
  EXPECT_FALSE(shown.hasParent);
}

// A quoted text too wide for the screen is elided in the middle of what the box shows, so the box and its OK
// stay on the screen; a text that fits is shown whole and as typed, markup included.
TEST(ErrorReport, ElidesAQuotedTextTooWideForTheScreen) {
  const QString tail = QStringLiteral("' is not a valid floating point value.");
  // Over 100,000 characters, with a 4 after the zeros so that the end of the quoted number can be
  // told from its beginning.
  const QString longText = QLatin1Char('\'') + QString(99'999, QLatin1Char('0')) + QStringLiteral("4") + tail;
  // chopped(1) drops the final full stop, which MakeErrorBox puts back, so the box's text can be
  // compared with the full sentence.
  const ShownBox elided = Show(MakeErrorBox(QStringLiteral("kelvor"), longText.chopped(1)));
  EXPECT_TRUE(elided.fitsTheScreen);
  EXPECT_TRUE(elided.text.startsWith(QStringLiteral("'000"))) << elided.text.left(20).toStdString();
  // The last digits and the whole explanation must survive, so the cut has to fall inside the
  // quoted number.
  EXPECT_TRUE(elided.text.endsWith(QStringLiteral("04") + tail)) << elided.text.right(60).toStdString();
  EXPECT_TRUE(elided.text.contains(QChar(0x2026)));  // the ellipsis
  EXPECT_LT(elided.text.size(), 1000);

  // Under Qt's automatic format these tags could be taken for rich text and vanish from the
  // message; plain text shows them as typed.
  const QString shortText = QStringLiteral("'<b>1</b> 2' is not a valid floating point value.");
  const ShownBox whole = Show(MakeErrorBox(QStringLiteral("kelvor"), shortText.chopped(1)));
  EXPECT_TRUE(whole.fitsTheScreen);
  EXPECT_EQ(whole.text, shortText);
  EXPECT_EQ(whole.format, Qt::PlainText);
}

TEST(ApplicationTitle, IsTheProgramFileNameCutAtItsFirstFullStop) {
  // The directory is dropped first, so the stop in build.v2 does not count. The name is then cut,
  // its first letter kept and the rest put in lower case: KeLvOr.1.0 becomes Kelvor, while kelvor
  // keeps its small k. A name that begins with a stop leaves nothing.
  const struct {
    const char* programFile;
    const char* title;
  } rows[] = {
      {"CALC.EXE", "Calc"},
      {"/opt/x/CALC.EXE", "Calc"},
      {"/usr/local/bin/kelvor", "kelvor"},
      {"Kelvor", "Kelvor"},
      {"KELVOR", "Kelvor"},
      {"/home/u/build.v2/kelvor.app.bin", "kelvor"},
      {"./KeLvOr.1.0", "Kelvor"},
      {"kelvor-Calc", "kelvor-calc"},
      {".hidden", ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ApplicationTitle(QString::fromLatin1(row.programFile)), QString::fromLatin1(row.title))
        << row.programFile;
  }
}

}  // namespace
}  // namespace kelvor
