// Encoding and decoding of packets and tables, next to a plain memcpy of the same bytes.
// Figures are bytes per second; compare each codec row with the memcpy row of the same size.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/packConfiguration.h"
#include "hexrig/protocol/ReadBuffer.h"
#include "hexrig/protocol/RecvPackage.h"
#include "hexrig/protocol/SendPackage.h"
#include "hexrig/protocol/WriteBuffer.h"

namespace {

// A typical list answer: per record an int id, two short strings, a char and an int.
constexpr int kRecords = 200;
// Both strings must stay defined above the memcpy registration. Its arguments call
// encodeListAnswer() during static initialization, and objects in one file are initialized in the
// order they are defined.
const std::string kName = "Fighter of the hill";
const std::string kNote = "A short note that the server sends with every row.";

// The count goes first, then each record as int, string, string, char, int. BM_DecodePacket reads
// back in exactly this order, so a change here needs the same change there.
std::vector<unsigned char> encodeListAnswer() {
    SendPackage out(64, kEndianBig);
    out.SetCommand(1044);
    WriteBuffer* w = out.GetBuffer();
    w->SetGrowLimit(32767);
    w->Write(static_cast<short>(kRecords));
    for (int i = 0; i < kRecords; ++i) {
        w->Write(i);
        w->Write(kName.c_str());
        w->Write(kNote.c_str());
        // The remainder keeps the value within 0 to 99, which fits a signed char: record 150
        // writes 50.
        w->Write(static_cast<char>(i % 100));
        w->Write(i * 7);
    }
    // The vector copies the bytes, so the result stays valid after the local package is gone.
    unsigned char* data = out.GetData();
    return std::vector<unsigned char>(data, data + out.GetDataSize());
}

void BM_EncodePacket(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        auto packet = encodeListAnswer();
        bytes = packet.size();
        benchmark::DoNotOptimize(packet.data());
    }
    // Each iteration builds the same packet, so the last size times the iterations is the total.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_EncodePacket);

void BM_DecodePacket(benchmark::State& state) {
    // Encoded once outside the timed loop, so that only the decoding is measured.
    auto packet = encodeListAnswer();
    for (auto _ : state) {
        RecvPackage in(packet.data(), static_cast<uint32_t>(packet.size()), kEndianBig);
        ReadBuffer* r = in.GetBuffer();
        int count = r->GetShort();
        // Each field read goes into the sum, and the sum into DoNotOptimize, so the compiler can't
        // drop the reads.
        long sum = 0;
        for (int i = 0; i < count; ++i) {
            sum += r->GetInt();
            sum += static_cast<long>(r->GetString().size());
            sum += static_cast<long>(r->GetString().size());
            sum += r->GetChar();
            sum += r->GetInt();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * packet.size()));
}
BENCHMARK(BM_DecodePacket);

// The record count is written as a short, so `records` must not exceed 32767.
std::vector<unsigned char> encodePackTable(int records) {
    WriteBuffer w(64, kEndianBig);
    w.SetGrowLimit(1u << 24);
    w.Write(static_cast<short>(records));
    for (int i = 0; i < records; ++i) {
        w.Write(1000 + i);
        w.Write("Bamboo pole");
        w.Write("A long pole that keeps the enemy at a distance.");
        w.Write(1);
        w.Write("zhuangbei_03.png");
        w.Write(i % 6);
    }
    return std::vector<unsigned char>(w.GetData(), w.GetData() + w.GetPos());
}

void BM_DecodePackTable(benchmark::State& state) {
    auto file = encodePackTable(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A fresh table for each iteration: its construction and destruction are part of the
        // measured time.
        packConfiguration table;
        benchmark::DoNotOptimize(table.loadSysConfFromBytes(file.data(), file.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_DecodePackTable)->Arg(100)->Arg(1000);

void BM_Memcpy(benchmark::State& state) {
    std::vector<unsigned char> src(static_cast<size_t>(state.range(0)), 7), dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        // Makes the compiler assume that the copied bytes are read, otherwise it could remove the
        // copy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}
// The sizes of the list answer and of the two tables above.
BENCHMARK(BM_Memcpy)
    ->Arg(static_cast<int>(encodeListAnswer().size()))
    ->Arg(static_cast<int>(encodePackTable(100).size()))
    ->Arg(static_cast<int>(encodePackTable(1000).size()));

} // namespace

BENCHMARK_MAIN();
