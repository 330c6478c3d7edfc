/*
 * Types into the edit boxes of a real window, clicks its buttons and compares the texts that come
 * back, so that reading, calculation and formatting are checked together. The fixture builds the
 * window with a full stop as decimal separator and collects error reports in a vector, where a
 * test can count and inspect them. Reports add up over the clicks of a test, so table-driven tests
 * empty the vector after a row that expects one. The last test works without the fixture because
 * it needs a comma window, whose separator it obtains by changing the process environment for a
 * moment.
 */
#include "ui/EKelvor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "design/form_texts.h"
#include "design/numeric_text.h"

namespace kelvor {
namespace {

// Every edit box of the window by name, with its text: what the user sees.
QMap<QString, QString> FieldTexts(const TfmKelvor& form) {
  // The map makes a snapshot that can be compared with ==, whatever order the boxes are found in.
  // The search is recursive, so boxes inside group boxes are included.
  QMap<QString, QString> texts;
  for (const QLineEdit* edit : form.findChildren<QLineEdit*>())
    texts.insert(edit->objectName(), edit->text());
  return texts;
}

// The order matters: the calculation test pairs entry i with column i of its expected values.
const char* const ResultNames[] = {"eN", "eR", "eL", "eId", "eP", "eF", "eK1", "eK2"};

// Google Test builds a new fixture for each test, so texts and reports never carry over from one
// test to the next.
class KelvorWindow : public ::testing::Test {
 protected:
  KelvorWindow() : form_('.') {
    form_.SetErrorPresenter([this](const ErrorBox& box) { reports_.push_back(box); });
  }

  // The name must belong to an existing edit box, because the callers use the pointer straight
  // away.
  QLineEdit* Field(const char* name) { return form_.findChild<QLineEdit*>(QString::fromLatin1(name)); }
  void Type(const char* name, const QString& text) { Field(name)->setText(text); }
  // Replaces the field's text by pasting, with Ctrl+A and Ctrl+V, as the user does.
  void Paste(const char* name, const QString& text) {
    // The clipboard must be filled before the keys are sent, and Ctrl+A must come before Ctrl+V:
    // without the selection the paste would be inserted into the old text instead of replacing it.
    QApplication::clipboard()->setText(text);
    QTest::keyClick(Field(name), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Field(name), Qt::Key_V, Qt::ControlModifier);
  }
  void Click(const char* button) {
    QTest::mouseClick(form_.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
  }
  QString Text(const char* name) { return Field(name)->text(); }

  TfmKelvor form_;
  std::vector<ErrorBox> reports_;
};

TEST_F(KelvorWindow, OpensWithTheDefaultTextsAndEmptyResults) {
  for (const FormInput& input : FormInputs) {
    const std::string control(input.control);
    // The expected text comes from the FormInputs table, so changing a default there needs no
    // change here.
    EXPECT_EQ(Text(control.c_str()), QString::fromUtf8(input.defaultText.data(), input.defaultText.size()))
        << control;
  }
  for (const char* name : ResultNames) EXPECT_EQ(Text(name), QString()) << name;
  EXPECT_EQ(Text("eReady"), QStringLiteral("Готов ..."));
  EXPECT_EQ(form_.findChild<QPushButton*>("bProcess")->text(), QStringLiteral("Расчет"));
  EXPECT_EQ(form_.findChild<QPushButton*>("bClear")->text(), QStringLiteral("Очистить"));
}

TEST_F(KelvorWindow, CalculateShowsAllEightResults) {
  // At 0 Hz the current times the resistance is 0.002613 * 382.7 = 1, so current and power are the
  // same number and so are eK1 and eK2 (0.01428 / 0.002613 = 5.465). At 50 Hz the inductance
  // lowers both unequally, and eK2 becomes 0.01426 / 0.002607 = 5.47.
  const struct {
    const char* frequency;
    const char* expected[8];  // eN, eR, eL, eId, eP, eF, eK1, eK2
  } rows[] = {
      {"0", {"1910", "382.7", "0.05518", "0.002613", "0.002613", "0.01428", "5.465", "5.465"}},
      {"50", {"1910", "382.7", "0.05518", "0.00261", "0.002607", "0.01426", "5.465", "5.47"}},
  };
  // Both rows use one window without Clear between them, so the second calculation must overwrite
  // the first one's results.
  for (const auto& row : rows) {
    Type("eFREQ", QString::fromLatin1(row.frequency));
    Click("bProcess");
    EXPECT_TRUE(reports_.empty());
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(Text(ResultNames[i]), QString::fromLatin1(row.expected[i]))
          << ResultNames[i] << " at f = " << row.frequency;
    }
    EXPECT_EQ(Text("eReady"), QStringLiteral("Готов ..."));
  }
}

TEST_F(KelvorWindow, ReadsBlanksAroundANumber) {
  Type("eDD", QStringLiteral("  0.0001\t"));
  Click("bProcess");
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(Text("eN"), QStringLiteral("1910"));
}

TEST_F(KelvorWindow, ATextThatIsNotANumberIsReportedBeforeAnyRuleAndChangesNothing) {
  Click("bProcess");  // earlier results that must survive
  // The blanks are missing from the expected message: the text is trimmed before it is quoted.
  Type("eEd", QStringLiteral(" abc "));
  Type("eD1", QStringLiteral("-1"));  // a broken rule, never reached
  // Taken after the bad texts are typed, so the comparison below covers inputs, earlier results
  // and status alike.
  const auto before = FieldTexts(form_);
  Click("bProcess");
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].text, QStringLiteral("'abc' is not a valid floating point value."));
  EXPECT_EQ(reports_[0].caption, QStringLiteral("kelvor"));
  EXPECT_EQ(reports_[0].icon, QMessageBox::Critical);
  EXPECT_EQ(reports_[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_EQ(FieldTexts(form_), before);
}

// An edit box keeps every character pasted into it, however many, and Calculate reads or quotes them all.
TEST_F(KelvorWindow, AFieldKeepsAndReadsAPastedTextOfAnyLength) {
  const QString notANumber = QString(100'000, QLatin1Char('x'));
  // What stands before the NUL is a valid number, so reading that stopped there would accept the
  // text. The NUL is added as a QChar to make it part of the string.
  const QString withNul = QStringLiteral("0.004") + QChar(0) + QStringLiteral("x");
  // The first two texts are 100,000 characters long and have their significant digits at the very
  // end. Cut short, the first would read as 0, which is a permitted D1, and the expected status
  // would not appear.
  const struct {
    QString text;
    QString status;  // empty: a report is expected
    QString report;
    const char* turns;  // eN afterwards
  } rows[] = {
      // 4 written with 99,999 leading zeros: a bore wider than the magnet.
      {QString(99'999, QLatin1Char('0')) + QLatin1Char('4'), QStringLiteral("Введите D2 > D1"), {}, ""},
      {QString(99'995, QLatin1Char(' ')) + QStringLiteral("0.004"), QStringLiteral("Готов ..."), {}, "1910"},
      {notANumber,
       {},
       QLatin1Char('\'') + notANumber + QStringLiteral("' is not a valid floating point value."),
       ""},
      // A NUL inside the text is quoted visibly, and the message goes on after it.
      {withNul, {}, QStringLiteral("'0.004\\0x' is not a valid floating point value."), ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text.left(20).toStdString());
    // A report leaves earlier results standing, so without Clear the 1910 of the second row would
    // still be in eN when the third row expects it empty.
    Click("bClear");
    Paste("eD1", row.text);
    // QLineEdit holds 32,767 characters by default, so this fails if the window leaves that limit
    // in place.
    EXPECT_EQ(Text("eD1"), row.text);
    Click("bProcess");
    if (row.status.isEmpty()) {
      ASSERT_EQ(reports_.size(), 1u);
      EXPECT_EQ(reports_[0].text, row.report);
      reports_.clear();
    } else {
      EXPECT_TRUE(reports_.empty());
      EXPECT_EQ(Text("eReady"), row.status);
    }
    EXPECT_EQ(Text("eN"), QString::fromLatin1(row.turns));
  }
}

TEST_F(KelvorWindow, OnlyTheFirstBadTextIsReported) {
  Type("eD2", QStringLiteral("x"));
  Type("eSS", QStringLiteral("y"));
  Click("bProcess");
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].text, QStringLiteral("'x' is not a valid floating point value."));
}

TEST_F(KelvorWindow, ABrokenRuleIsShownInTheStatusAndEmptiesTheResults) {
  // Fills the results first; otherwise their being empty at the end would prove nothing.
  Click("bProcess");
  Type("eD1", QStringLiteral("-0.001"));
  Click("bProcess");
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(Text("eReady"), QStringLiteral("Введите D1 >= 0"));
  for (const char* name : ResultNames) EXPECT_EQ(Text(name), QString()) << name;
}

TEST_F(KelvorWindow, AFloatingPointFaultLeavesTheWaitTextAndTheEarlierResults) {
  // 1E-2470 lies far below the smallest double, about 5E-324. Read as a double it would become 0
  // and give the first row's division by zero, so the overflow expected here depends on a wider
  // range.
  const struct {
    const char* H;
    const char* D;
    const char* report;
  } rows[] = {
      {"0.005", "0", "Floating point division by zero."},
      {"-0.005", "-0.006", "Invalid floating point operation."},
      {"0.005", "1E-2470", "Floating point overflow."},
  };
  for (const auto& row : rows) {
    // Puts back good values, since the previous row left its faulty ones in the boxes.
    Type("eHH", QStringLiteral("0.005"));
    Type("eDD", QStringLiteral("0.0001"));
    Click("bProcess");  // earlier results
    ASSERT_TRUE(reports_.empty());
    Type("eHH", QString::fromLatin1(row.H));
    Type("eDD", QString::fromLatin1(row.D));
    auto expected = FieldTexts(form_);
    // The status is the one text allowed to change: the wait text is already up when the fault
    // interrupts the calculation. A text that is not a number leaves the status alone, as reading
    // comes earlier.
    expected[QStringLiteral("eReady")] = QStringLiteral("Ждите ...");
    Click("bProcess");
    ASSERT_EQ(reports_.size(), 1u) << row.D;
    EXPECT_EQ(reports_[0].text, QString::fromLatin1(row.report));
    EXPECT_EQ(FieldTexts(form_), expected) << "H = " << row.H << ", D = " << row.D;
    reports_.clear();
  }
}

TEST_F(KelvorWindow, ClearEmptiesTheResultsAndNeverTouchesAnInput) {
  Click("bProcess");
  // Lambda must be below 1, so exactly 1 breaks the rule and gives Clear a status to reset.
  Type("eLambda", QStringLiteral("1"));
  Click("bProcess");
  ASSERT_EQ(Text("eReady"), QStringLiteral("Введите Lambda < 1"));
  // The broken rule has just emptied the results, so a text is typed into one to give Clear
  // something to remove.
  Type("eN", QStringLiteral("typed by hand"));
  auto before = FieldTexts(form_);
  Click("bClear");
  EXPECT_EQ(Text("eReady"), QStringLiteral("Готов ..."));
  for (const char* name : ResultNames) {
    EXPECT_EQ(Text(name), QString()) << name;
    before.remove(QString::fromLatin1(name));
  }
  before.remove(QStringLiteral("eReady"));
  auto after = FieldTexts(form_);
  // Results and status are taken out of both snapshots, which leaves the inputs to compare, the
  // refused Lambda among them.
  for (const char* name : ResultNames) after.remove(QString::fromLatin1(name));
  after.remove(QStringLiteral("eReady"));
  EXPECT_EQ(after, before);
}

// Start-up reads the separator from the environment's numeric locale; under a comma locale the window takes
// and writes commas only.
TEST(KelvorWindowSeparator, ACommaLocaleWindowTakesAndWritesCommas) {
  // qgetenv returns a null array for an unset variable and an empty one for a variable set to
  // nothing; the restore below relies on the difference.
  const QByteArray saved = qgetenv("LC_ALL");
  char separator = '.';
  for (const char* locale : {"ru_RU.UTF-8", "de_DE.UTF-8"}) {
    qputenv("LC_ALL", locale);
    separator = DecimalSeparatorFromEnvironment();
    if (separator == ',') break;
  }
  // Restored before the skip, which leaves the function at once.
  saved.isNull() ? qunsetenv("LC_ALL") : qputenv("LC_ALL", saved);
  if (separator != ',') GTEST_SKIP() << "no comma locale installed (scripts/setup generates ru_RU.UTF-8)";

  TfmKelvor form(separator);
  std::vector<ErrorBox> reports;
  form.SetErrorPresenter([&](const ErrorBox& box) { reports.push_back(box); });
  QTest::mouseClick(form.bProcess, Qt::LeftButton);
  ASSERT_EQ(reports.size(), 1u);  // the default texts have full stops; eD1 is read first
  EXPECT_EQ(reports[0].text, QStringLiteral("'0.004' is not a valid floating point value."));
  EXPECT_EQ(form.eReady->text(), QStringLiteral("Готов ..."));

  for (const FormInput& input : FormInputs) {
    auto* edit = form.findChild<QLineEdit*>(QString::fromLatin1(input.control.data(), input.control.size()));
    edit->setText(edit->text().replace(QLatin1Char('.'), QLatin1Char(',')));
  }
  QTest::mouseClick(form.bProcess, Qt::LeftButton);
  // Still the one report from the first click: the second added none.
  EXPECT_EQ(reports.size(), 1u);
  const char* const expected[] = {"1910",     "382,7",   "0,05518", "0,002613",
                                  "0,002613", "0,01428", "5,465",   "5,465"};
  // The expected texts are paired by position, so they must follow the order of FormResults.
  for (std::size_t i = 0; i < FormResults.size(); ++i) {
    auto* edit = form.findChild<QLineEdit*>(
        QString::fromLatin1(FormResults[i].control.data(), FormResults[i].control.size()));
    EXPECT_EQ(edit->text(), QString::fromLatin1(expected[i])) << FormResults[i].name;
  }
}

}  // namespace
}  // namespace kelvor
