#include "ui/main/clock_line_label.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include "ui/qt_test_app.h"

namespace tarvik {
namespace {

class ClockLineLabelTest : public ::testing::Test {
 protected:
  ClockLineLabelTest() : app_(testing::TestApplication()) {}

  static void Dress(QLabel& label, const QString& face) {
    label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    label.setPalette(palette);
    label.setAutoFillBackground(true);
    QFont font(face);
    font.setPointSize(9);
    label.setFont(font);
    label.resize(245, 15);
  }

  // What the window shows now, as the screen has it.
  static QImage OnScreen(QWidget& w) {
    return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  }

  // The box of the pixels that are not the background.
  static QRect Ink(const QImage& image) {
    const QRgb background = image.pixel(0, 0);
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) != background) box |= QRect(x, y, 1, 1);
      }
    }
    return box;
  }

  QApplication& app_;
};

// Lines as the clock gives them, one second, a minute, an hour and half a day apart: the line
// repainted only where it changed shows exactly what the new line drawn afresh shows.
TEST_F(ClockLineLabelTest, ANewLineShowsAsTheLineDrawnAfresh) {
  const struct {
    const char* before;
    const char* after;
  } cases[] = {
      {"              2024-01-02  03:04:05 pm", "              2024-01-02  03:04:06 pm"},
      {"              2024-01-02  03:04:59 pm", "              2024-01-02  03:05:00 pm"},
      {"              2024-01-02  09:59:59 am", "              2024-01-02  10:00:00 am"},
      {"              2024-01-02  11:59:59 am", "              2024-01-02  12:00:00 pm"},
      {"              2024-12-31  11:59:59 pm", "              2025-01-01  12:00:00 am"},
  };
  for (const char* face : {"DejaVu Sans", "IPAGothic"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(face) + ": " + c.after);
      ClockLineLabel ticking;
      Dress(ticking, QString::fromLatin1(face));
      ticking.SetLine(QString::fromLatin1(c.before));
      ticking.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&ticking));
      ticking.SetLine(QString::fromLatin1(c.after));

      ClockLineLabel fresh;
      Dress(fresh, QString::fromLatin1(face));
      fresh.SetLine(QString::fromLatin1(c.after));
      const QImage expected = fresh.grab().toImage().convertToFormat(QImage::Format_RGB32);
      // Once the repaint the new line asked for has reached the screen.
      EXPECT_TRUE(QTest::qWaitFor([&] { return OnScreen(ticking) == expected; }, 2000))
          << "the screen shows parts of the old line";
      EXPECT_EQ(ticking.Line(), QString::fromLatin1(c.after));
    }
  }
}

// The line stands where a label sets the same text: against the right edge, centred in height,
// in the label's colour; a character the font lacks is drawn from a fallback font all the same.
TEST_F(ClockLineLabelTest, TheLineStandsWhereALabelSetsIt) {
  const QString lines[] = {QStringLiteral("              2024-01-02  03:04:05 pm"),
                           QStringLiteral("              2024-01-02  03:04:05 午後")};
  for (const QString& line : lines) {
    SCOPED_TRACE(line.toStdString());
    ClockLineLabel clock;
    Dress(clock, QStringLiteral("DejaVu Sans"));
    clock.SetLine(line);
    QLabel label;
    Dress(label, QStringLiteral("DejaVu Sans"));
    label.setText(line);
    const QImage drawn = clock.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage expected = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect ink = Ink(drawn), labelInk = Ink(expected);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.left(), labelInk.left(), 1);
    EXPECT_EQ(ink.right(), labelInk.right());
    EXPECT_EQ(ink.top(), labelInk.top());
    EXPECT_EQ(ink.bottom(), labelInk.bottom());
    EXPECT_EQ(drawn.pixel(0, 0), expected.pixel(0, 0));
    bool red = false;
    for (int y = ink.top(); y <= ink.bottom(); ++y) red = red || qRed(drawn.pixel(ink.right(), y)) > 200;
    EXPECT_TRUE(red);
  }
}

}  // namespace
}  // namespace tarvik
