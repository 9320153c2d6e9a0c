// The work area on a 3840 x 2160 picture in a 1920 x 1080 window, at zoom 25, 100 and 400 and
// pen sizes 2 and 48. Each figure is a ratio to a baseline measured in the same run:
//   segment  an 8-pixel pen segment with its redraw and repaint, to a copy of the visible area
//   hover    a pointer move without a button, to a copy of the visible area
//   redraw   a full redraw with its repaint, to a copy of the visible area (show: ShowImage
//            alone, which lays out and maps the view; paint: a repaint of the whole visible
//            area, which composes picture and mask onto the screen)
//   fill     a fill of half the mask from the press to its repaint, to QImage::fill of as
//            many pixels
//   snapshot the end of a stroke (its snapshot), to a copy of the mask
// Every time is the best mean of several runs, so that a busy moment weighs on neither side.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <chrono>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <vector>

#include "bench/BenchFolder.h"
#include "bench/QtBenchmarkMain.h"
#include "engine/uBVProject.h"
#include "engine/uCommonConst.h"
#include "platform/QtText.h"
#include "studio/worksheet/FWorkSheet.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds per call of f: the best mean over runs of `inner` calls.
double Best(int runs, int inner, const std::function<void()>& f) {
  double best = 1e9;
  for (int r = 0; r < runs; ++r) {
    const auto t0 = Clock::now();
    for (int i = 0; i < inner; ++i) f();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count() / inner);
  }
  return best;
}

double CopySeconds(size_t bytes) {
  std::vector<char> a(bytes, 1), b(bytes, 2);
  return Best(10, 5, [&] {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
  });
}

double ImageFillSeconds(int pixels) {
  QImage image(pixels / 1080, 1080, QImage::Format_ARGB32);
  unsigned v = 0;
  return Best(10, 5, [&] {
    image.fill(++v);
    benchmark::DoNotOptimize(image.bits());
  });
}

// The picture and mask of the scene: noise, and a mask whose right half holds a layer, so that
// a fill on the left half covers half of it.
TProject& Scene() {
  static TBenchFolder folder;
  static TProject project;
  static bool made = false;
  if (!made) {
    QImage(1, 1, QImage::Format_RGB32).save(ToQ(folder.File("one.png")));
    project.InsertImageFromFile(folder.File("one.png"), true);
    TBitmap32 picture(3840, 2160);
    for (size_t i = 0; i < size_t(3840) * 2160; ++i)
      picture.Bits()[i] = 0xFF000000u | TColor32(i * 2654435761u >> 8);
    project.Image() = std::move(picture);
    project.Mask().SetSize(3840, 2160);
    project.Mask().FillRect(1920, 0, 3840, 2160, MaskPixelValues[1]);
    made = true;
  }
  return project;
}

class TWindow {
public:
  TWindow() {
    auto* layout = new QVBoxLayout(&FHost);
    layout->setContentsMargins(0, 0, 0, 0);
    Sheet = new TfmWorksheet(&FHost);
    layout->addWidget(Sheet);
    FHost.resize(1920, 1080);
    FHost.show();
    QCoreApplication::processEvents();
    if (Sheet->size() != QSize(1920, 1080))
      throw std::runtime_error("the window is not 1920 x 1080");
    Sheet->SetProject(Scene());
    Sheet->SetMaskIndex(0);
    QCoreApplication::processEvents();
  }
  void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(Sheet->mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(Sheet, &event);
  }
  void Move(QPoint at, Qt::MouseButtons buttons) {
    Send(QEvent::MouseMove, at, Qt::NoButton, buttons);
  }
  void Press(QPoint at) { Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
  void Release(QPoint at) { Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
  // Paints what the handlers asked Qt to repaint.
  static void Repaint() { QCoreApplication::processEvents(); }

  TfmWorksheet* Sheet;

private:
  QWidget FHost;
};

void WorkArea(benchmark::State& state) {
  const int zoom = int(state.range(0)), size = int(state.range(1));
  TWindow window;
  TfmWorksheet& ws = *window.Sheet;
  ws.SetZoom(zoom);
  ws.SetPaintTool(1, size);
  TWindow::Repaint();
  const QPoint centre(960, 540);
  const QPoint step(8 * zoom / 100, 8 * zoom / 100);  // 8 picture pixels
  const double visible = CopySeconds(size_t(ws.CanvasWidth()) * ws.CanvasHeight() * 4);
  const double mask = CopySeconds(size_t(3840) * 2160 * 4);
  const double fillBase = ImageFillSeconds(3840 * 2160 / 2);

  double segment = 0, hover = 0, redraw = 0, fill = 0, snapshot = 0;
  for (auto _ : state) {
    bool there = false;
    window.Press(centre);
    segment = Best(10, 20, [&] {
      there = !there;
      window.Move(there ? centre + step : centre, Qt::LeftButton);
      TWindow::Repaint();
    });
    window.Release(centre);
    hover = Best(10, 20, [&] {
      there = !there;
      window.Move(there ? centre + step : centre, Qt::NoButton);
      TWindow::Repaint();
    });
    const double showOnly = Best(5, 5, [&] { ws.ShowImage(ws.ImagePosX(), ws.ImagePosY()); });
    const double paintOnly = Best(5, 5, [&] {
      ws.update(0, 0, ws.CanvasWidth(), ws.CanvasHeight());
      TWindow::Repaint();
    });
    state.counters["show"] = showOnly / visible;
    state.counters["paint"] = paintOnly / visible;
    redraw = Best(5, 5, [&] {
      ws.ShowImage(ws.ImagePosX(), ws.ImagePosY());
      TWindow::Repaint();
    });
    // Fills of the left half in two colours by turns, each timed from the press to its
    // repaint; the release, with its snapshot, is left out.
    ws.SetPaintTool(2, size);
    const QPoint left(600, 400);  // in the left half at every zoom
    int colour = 0;
    fill = 1e9;
    for (int i = 0; i < 8; ++i) {
      ws.SetMaskIndex(2 + (colour ^= 1));
      const auto t0 = Clock::now();
      window.Press(left);
      TWindow::Repaint();
      fill = std::min(fill, std::chrono::duration<double>(Clock::now() - t0).count());
      window.Release(left);
    }
    // Stroke ends on a full history, each timed from the release.
    ws.SetPaintTool(1, size);
    ws.SetMaskIndex(0);
    snapshot = 1e9;
    for (int i = 0; i < 10; ++i) {
      window.Press(centre);
      const auto t0 = Clock::now();
      window.Release(centre);
      snapshot = std::min(snapshot, std::chrono::duration<double>(Clock::now() - t0).count());
    }
  }
  state.counters["segment"] = segment / visible;
  state.counters["hover"] = hover / visible;
  state.counters["redraw"] = redraw / visible;
  state.counters["fill"] = fill / fillBase;
  state.counters["snapshot"] = snapshot / mask;
  state.counters["copy_ms"] = visible * 1e3;
  state.SetLabel("zoom " + std::to_string(zoom) + ", size " + std::to_string(size));
}

}  // namespace

BENCHMARK(WorkArea)
    ->ArgsProduct({{25, 100, 400}, {2, 48}})
    ->ArgNames({"zoom", "size"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunQtBenchmarks<QApplication>(argc, argv); }
