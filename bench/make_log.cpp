// make_log: writes a large, realistic Binkley log for the benchmark, the same
// bytes for the same size and seed. Mostly tagged lines of outbound calls,
// sessions and incoming calls, with lines of other programs and a few lines
// longer than a line read takes.
// Usage: make_log SIZE_MB SEED FILE
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// xorshift64*: small, fast and the same on every platform.
struct Random {
  // Must not be zero, because shifts and xors would keep it zero for good. main sets the lowest
  // bit of the seed for this, so seeds 4 and 5 give the same log.
  std::uint64_t state;
  std::uint64_t next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 2685821657736338717ull;
  }
  // n must be above zero; results run from 0 to n - 1.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  // below(100) gives 0 to 99, so chance(2) holds for 0 and 1 only.
  bool chance(int percent) { return below(100) < percent; }
};

// Tables of texts as arrays of characters, so they are read-only data.
constexpr char kMonths[][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// The clock keeps no year, so February has 28 days every time round.
constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// 18 holds the longest name, 17 characters, and its null. The draws of below(6) must follow the
// number of entries.
constexpr char kSystems[][18] = {"Harbour Light BBS", "Night Owl",    "Cascade Relay",
                                 "The Lighthouse",    "Prairie Node", "Bitstream Point"};
// transfer picks with below(8), which has to match the number of entries.
constexpr char kFiles[][13] = {"0000FE12.MO0", "NODEDIFF.A42", "ARCMAIL.TU1", "FILES.ZIP",
                               "INFO.TXT",     "00A1B2C3.PKT", "NEWS.LZH",    "UPDATES.ARC"};

struct Clock {
  int month = 0, day = 1, hour = 0, minute = 0, second = 0;
  // Each carry is added before its field is reduced: 23:59:50 plus 15 seconds gives second 65,
  // then minute 60 and second 5, then hour 24 and minute 0, then the next day at 00:00:05. The
  // month counts from 0 and the day from 1, and December wraps to January.
  void advance(int seconds) {
    second += seconds;
    minute += second / 60, second %= 60;
    hour += minute / 60, minute %= 60;
    day += hour / 24, hour %= 24;
    while (day > kMonthDays[month]) day -= kMonthDays[month], month = (month + 1) % 12;
  }
};

// main fills out, random and clock by position, so these three must stay first and in this order.
struct Writer {
  std::FILE* out;
  Random random;
  Clock clock;
  std::uint64_t written = 0;
  int zone = 1, net = 250, node = 10;

  void line(char mark, const char* tag, const std::string& message) {
    clock.advance(random.below(3));
    // The head takes 23 characters with a four-letter tag. A much longer tag would need more room,
    // since n is used below as the number of bytes to write.
    char head[40];
    const int n = std::snprintf(head, sizeof head, "%c %02d %s %02d:%02d:%02d %s ", mark,
                                clock.day, kMonths[clock.month], clock.hour, clock.minute,
                                clock.second, tag);
    std::fwrite(head, 1, static_cast<std::size_t>(n), out);
    std::fwrite(message.data(), 1, message.size(), out);
    std::fwrite("\r\n", 1, 2, out);
    // Counts the CR and LF as well; the file is opened in binary mode, so this matches the bytes
    // sent to it.
    written += static_cast<std::uint64_t>(n) + message.size() + 2;
  }
  void bink(char mark, const std::string& message) { line(mark, "BINK", message); }

  std::string address() const {
    return std::to_string(zone) + ":" + std::to_string(net) + "/" + std::to_string(node);
  }
  void pick_node() {
    zone = 1 + random.below(3);
    net = 100 + random.below(400);
    node = random.below(60);
  }
  std::string number(int digits) {
    std::string text;
    for (int i = 0; i < digits; ++i) text += static_cast<char>('0' + random.below(10));
    return text;
  }

  void transfer(bool sending) {
    const std::string file = kFiles[random.below(8)];
    // Drawn once, so that the opening line and the CPS line quote the same size.
    const std::string bytes = std::to_string(1000 + random.below(400000));
    bink('*', std::string(sending ? "Sending " : "Receiving ") + file + "; " + bytes + " bytes, " +
                  std::to_string(random.below(90)) + " min.");
    for (int i = random.below(6); i > 0; --i) bink(' ', "DirZap: block " + number(4) + " ok");
    bink(' ', std::string(sending ? "CPS: " : "cps: ") + number(4) + " (" + bytes +
                  " bytes)  Efficiency: " + number(2) + "%");
    bink(sending ? '+' : '*', std::string(sending ? "Sent-Zmodem " : "Received-Zmodem ") + file);
  }

  void session(const std::string& who) {
    bink('*', "Session with " + who + " " + kSystems[random.below(6)]);
    bink(':', "SysOp: Operator " + number(3));
    bink(':', "Using: dialer 2.60 " + number(6));
    bink(':', "Remote has " + number(2) + " files for us");
    for (int i = 4 + random.below(20); i > 0; --i) transfer(random.chance(50));
    // Adds a tagged line with 200 to 399 filler characters to about one session in fifty.
    if (random.chance(2)) bink(' ', "Trace: " + std::string(200 + random.below(200), 'x'));
    bink(':', "Session With " + who + " Time: 00:" + number(1) + number(1) + ":" +
                  std::to_string(10 + random.below(50)));
  }

  void outbound_attempt() {
    pick_node();
    const std::string who = address();
    bink('+', "Processing node " + who + " -- " + kSystems[random.below(6)]);
    bink(' ', "Dialing 1-555-" + number(3) + "-" + number(4));
    if (random.chance(10)) bink(' ', "ATDT1555" + number(7));
    // One draw serves the whole chain, so each limit is a running total: 60 fails the test for 45
    // and passes the one for 70, which makes busy 25 in 100.
    const int outcome = random.below(100);
    if (outcome < 45) {
      bink('#', "CONNECT " + std::string(random.chance(50) ? "14400/ARQ/V32" : "9600"));
      session(who);
    } else if (outcome < 70) {
      bink('#', random.chance(50) ? "BUSY" : "Busy");
    } else if (outcome < 85) {
      bink('#', "NO ANSWER");
    } else if (outcome < 95) {
      bink('#', "NO CARRIER");
    } else if (outcome < 98) {
      bink('#', "NO DIALTONE");
    } else {
      bink('#', "No Dial Tone");
    }
    bink('*', "End of connection attempt");
  }

  void incoming_call() {
    bink('#', "RING");
    bink('#', "Incoming call");
    // Has to precede address(), or the session would name the node of the call before.
    pick_node();
    bink('#', "CONNECT 14400/ARQ/V32");
    session(address());
  }

  void idle() {
    for (int i = random.below(14); i > 0; --i) {
      if (random.chance(70)) {
        line(' ', random.chance(50) ? "SQSH" : "MAIL",
             "Squashing outbound mail for " + address() + " in " + number(3) + " packets");
      } else {
        bink(' ', "Waiting for calls; next event at " + number(2) + ":" + number(2));
      }
    }
    // This line has no mark, stamp or tag. It goes round line(), so it must add its own bytes to
    // written.
    if (random.chance(1)) {
      // A line longer than one line read takes, as a runaway modem writes it.
      std::string junk(260 + random.below(400), 'z');
      std::fwrite(junk.data(), 1, junk.size(), out);
      std::fwrite("\r\n", 1, 2, out);
      written += junk.size() + 2;
    }
    clock.advance(random.below(600));
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_log SIZE_MB SEED FILE\n");
    return 2;
  }
  // A megabyte is 1,000,000 bytes here. A size that is no number reads as 0, which leaves just the
  // begin and end lines.
  const std::uint64_t size = std::strtoull(argv[1], nullptr, 10) * 1000000ull;
  Writer writer{std::fopen(argv[3], "wb"), Random{std::strtoull(argv[2], nullptr, 10) | 1}, {}};
  if (writer.out == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  // Static because the stream uses the buffer until fclose, and a megabyte is much to ask of the
  // stack. setvbuf must come before the first write.
  static char buffer[1 << 20];
  std::setvbuf(writer.out, buffer, _IOFBF, sizeof buffer);
  writer.bink('+', "begin, version 2.60");
  // The size is tested only between whole calls, so the file runs past it by the rest of the last
  // call and the end line.
  while (writer.written < size) {
    writer.idle();
    if (writer.random.chance(70)) {
      writer.outbound_attempt();
    } else {
      writer.incoming_call();
    }
  }
  writer.bink('+', "end, version 2.60");
  // fclose flushes what is still buffered, so a failure at that point gives status 1.
  return std::fclose(writer.out) == 0 ? 0 : 1;
}
