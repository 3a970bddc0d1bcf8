// Matrix and matrix-vector products of TMatrix and the cross-product matrix (Square).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "numerics/detail/gemm.h"
#include "numerics/detail/matrix_heap.h"
#include "numerics/matrix.h"
#include "numerics/vector.h"

namespace zeb {

namespace {

using gemm::TOp;

inline TOp OpOf(bool Transposed) {
  return Transposed ? TOp::Trans : TOp::NoTrans;
}
// The leading dimension of a column-major buffer with Rows rows (at least 1 for empty ones).
inline int LeadingDim(int Rows) {
  return std::max(1, Rows);
}

// Square hands out its result columns in blocks of this many: large enough for the product
// kernel to reuse its packed panels, small enough to balance the triangle over the workers and
// to check for an abort often. The blocks are the same for any number of threads, so the
// result does not depend on it.
constexpr int SquareBlockColumns = 120;

void ReportProgress() {
  if (MathFeedBackProc) MathFeedBackProc(ProcStat.load());
}

// Runs Task(0 .. NrOfTasks - 1) on the calling thread, reporting progress after each task and
// stopping (false) when AbortMathProc is set.
bool RunTasksInline(int NrOfTasks, const std::function<void(int)>& Task) {
  for (int t = 0; t < NrOfTasks; ++t) {
    Task(t);
    ReportProgress();
    if (AbortMathProc) return false;
  }
  return true;
}

// Runs the tasks on NrOfWorkers threads that take the next task as they get free. The calling
// thread reports progress and watches AbortMathProc meanwhile. Every worker has ended before
// this returns, by an abort (false), by an exception (rethrown here) or normally (true).
class TTaskPool {
 public:
  TTaskPool(int NrOfTasks, const std::function<void(int)>& Task)
      : FNrOfTasks(NrOfTasks), FTask(Task) {}
  ~TTaskPool() { StopAndJoin(); }

  bool Run(int NrOfWorkers) {
    for (int w = 0; w < NrOfWorkers; ++w) FWorkers.emplace_back([this] { Work(); });
    while (!WaitAllFinished(std::chrono::milliseconds(5))) {
      ReportProgress();
      if (AbortMathProc) {
        StopAndJoin();
        return false;
      }
    }
    StopAndJoin();
    if (FFailure) std::rethrow_exception(FFailure);
    ReportProgress();
    return !AbortMathProc;
  }

 private:
  void Work() {
    try {
      for (int t; !FStop && (t = FNext.fetch_add(1)) < FNrOfTasks;) FTask(t);
    } catch (...) {
      std::lock_guard Guard(FLock);
      if (!FFailure) FFailure = std::current_exception();
      FStop = true;
    }
    std::lock_guard Guard(FLock);
    ++FFinished;
    FWake.notify_one();
  }
  bool WaitAllFinished(std::chrono::milliseconds Timeout) {
    std::unique_lock Guard(FLock);
    return FWake.wait_for(Guard, Timeout, [this] { return FFinished == FWorkers.size(); });
  }
  void StopAndJoin() {
    FStop = true;
    for (std::thread& Worker : FWorkers)
      if (Worker.joinable()) Worker.join();
  }

  const int FNrOfTasks;
  const std::function<void(int)>& FTask;
  std::vector<std::thread> FWorkers;
  std::atomic<int> FNext{0};
  std::atomic<bool> FStop{false};
  std::mutex FLock;
  std::condition_variable FWake;
  size_t FFinished = 0;
  std::exception_ptr FFailure;
};

}  // namespace

void TMatrix::RefuseAliasedResult(const TMatrix* Operand, const TMatrix* MatRes) const {
  if (MatRes == this || MatRes == Operand)
    RaiseError("the result matrix must be another matrix than the operands");
}

bool TMatrix::Product(bool TransSelf, const TMatrix* MatB, bool TransB, TMatrix* MatRes) {
  if (MatB == nullptr || MatRes == nullptr) return false;
  RefuseAliasedResult(MatB, MatRes);
  const int M = TransSelf ? NrOfColumns() : NrOfRows();
  const int K = TransSelf ? NrOfRows() : NrOfColumns();
  const int N = TransB ? MatB->NrOfRows() : MatB->NrOfColumns();
  if (K != (TransB ? MatB->NrOfColumns() : MatB->NrOfRows())) return false;
  MatRes->Resize(N, M);
  OnHeap([&] {
    gemm::Gemm(OpOf(TransSelf), OpOf(TransB), M, N, K, 1.0, Data(), LeadingDim(NrOfRows()),
               MatB->Data(), LeadingDim(MatB->NrOfRows()), 0.0, MatRes->Data(), LeadingDim(M));
  });
  MatRes->NotifyCells(MatRes->CellCount());
  Changed();
  return true;
}

bool TMatrix::Multiply(const TMatrix* MatB, TMatrix* MatRes) {
  return Product(false, MatB, false, MatRes);
}

bool TMatrix::MultiplyTransposed(const TMatrix* MatB, TMatrix* MatRes) {
  return Product(false, MatB, true, MatRes);
}

bool TMatrix::TransposeAndMultiply(const TMatrix* MatB, TMatrix* MatRes) {
  return Product(true, MatB, false, MatRes);
}

bool TMatrix::Product(bool TransSelf, const TVector* VecB, TVector* VecRes) {
  const int M = TransSelf ? NrOfColumns() : NrOfRows();
  const int K = TransSelf ? NrOfRows() : NrOfColumns();
  if (VecB == nullptr || VecRes == nullptr || VecB->NrOfElem() != K || M < 1) return false;
  // Computed aside first, so VecRes may be VecB.
  std::vector<double> Result = OnHeap([&] { return std::vector<double>(M); });
  gemm::Gemm(OpOf(TransSelf), TOp::NoTrans, M, 1, K, 1.0, Data(), LeadingDim(NrOfRows()),
             VecB->Elements().data(), LeadingDim(K), 0.0, Result.data(), M);
  VecRes->Resize(M);
  VecRes->CopyFromArray(Result, 1);
  Changed();
  return true;
}

bool TMatrix::Multiply(const TVector* VecB, TVector* VecRes) {
  return Product(false, VecB, VecRes);
}

bool TMatrix::TransposeAndMultiply(const TVector* VecB, TVector* VecRes) {
  return Product(true, VecB, VecRes);
}

void TMatrix::SquareColumns(int First, int Count, double Norm, TMatrix& Res) const {
  const int n = NrOfColumns();
  const std::ptrdiff_t ld = n;
  const double* Block = Data() + static_cast<std::ptrdiff_t>(First) * NrOfRows();
  double* R = Res.Data();
  // Rows First .. n-1 of the block's columns: the block's part of the lower triangle (and a
  // small upper corner inside the block, overwritten by the mirroring below).
  OnHeap([&] {
    gemm::Gemm(TOp::Trans, TOp::NoTrans, n - First, Count, NrOfRows(), 1.0, Block,
               LeadingDim(NrOfRows()), Block, LeadingDim(NrOfRows()), 0.0, R + First + First * ld,
               n);
  });
  for (int j = First; j < First + Count; ++j)
    for (int i = j; i < n; ++i) {
      const double Value = R[i + j * ld] / Norm;
      R[i + j * ld] = Value;
      R[j + i * ld] = Value;
    }
}

bool TMatrix::Square(TMatrix* MatRes, double Norm, int NThreads) {
  if (MatRes == nullptr || Norm == 0.0 || std::isnan(Norm)) return false;
  RefuseAliasedResult(this, MatRes);
  AbortMathProc = false;
  const int n = NrOfColumns();
  MatRes->Resize(n, n);
  const int NrOfBlocks = (n + SquareBlockColumns - 1) / SquareBlockColumns;
  const std::function<void(int)> Task = [&](int b) {
    const int First = b * SquareBlockColumns;
    const int Count = std::min(SquareBlockColumns, n - First);
    SquareColumns(First, Count, Norm, *MatRes);
    ProcStat += Count;
  };
  const int NrOfWorkers = std::min(std::max(1, NThreads), NrOfBlocks);
  const bool Completed = NrOfWorkers <= 1 ? RunTasksInline(NrOfBlocks, Task)
                                          : TTaskPool(NrOfBlocks, Task).Run(NrOfWorkers);
  if (!Completed) return false;
  MatRes->NotifyCells(MatRes->CellCount());
  Changed();
  return true;
}

bool TMatrix::Square(TMatrix* MatRes, double Norm) {
  return Square(MatRes, Norm, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
}

}  // namespace zeb
