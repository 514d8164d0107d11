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

// xorshift64*: small, fast and the same on every platform. Every draw is a
// statement of its own, so the order of draws does not depend on the order in
// which a compiler evaluates the operands of one expression.
struct Random {
  std::uint64_t state;

  // The seed passes through splitmix64's mix, a one-to-one map, so every seed
  // gives its own start; xorshift cannot start from zero.
  static Random seeded(std::uint64_t seed) {
    std::uint64_t z = seed + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return Random{z != 0 ? z : 0x9e3779b97f4a7c15ull};
  }
  std::uint64_t next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 2685821657736338717ull;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  bool chance(int percent) { return below(100) < percent; }
};

// Tables of texts as arrays of characters, so they are read-only data.
constexpr char kMonths[][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr char kSystems[][18] = {"Harbour Light BBS", "Night Owl",    "Cascade Relay",
                                 "The Lighthouse",    "Prairie Node", "Bitstream Point"};
constexpr char kFiles[][13] = {"0000FE12.MO0", "NODEDIFF.A42", "ARCMAIL.TU1", "FILES.ZIP",
                               "INFO.TXT",     "00A1B2C3.PKT", "NEWS.LZH",    "UPDATES.ARC"};

// The log's clock, and the seconds since the log began.
struct Clock {
  int month = 0, day = 1, hour = 0, minute = 0, second = 0;
  std::uint64_t elapsed = 0;
  void advance(int seconds) {
    elapsed += static_cast<std::uint64_t>(seconds);
    second += seconds;
    minute += second / 60, second %= 60;
    hour += minute / 60, minute %= 60;
    day += hour / 24, hour %= 24;
    while (day > kMonthDays[month]) day -= kMonthDays[month], month = (month + 1) % 12;
  }
};

// "HH:MM:SS" of a number of seconds.
std::string clock_text(std::uint64_t seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu",
                static_cast<unsigned long long>(seconds / 3600),
                static_cast<unsigned long long>(seconds / 60 % 60),
                static_cast<unsigned long long>(seconds % 60));
  return text;
}

struct Writer {
  std::FILE* out;
  Random random;
  Clock clock;
  std::uint64_t written = 0;
  int zone = 1, net = 250, node = 10;

  void line(char mark, const char* tag, const std::string& message) {
    const int pause = random.below(3);
    clock.advance(pause);
    char head[40];
    const int n = std::snprintf(head, sizeof head, "%c %02d %s %02d:%02d:%02d %s ", mark,
                                clock.day, kMonths[clock.month], clock.hour, clock.minute,
                                clock.second, tag);
    std::fwrite(head, 1, static_cast<std::size_t>(n), out);
    std::fwrite(message.data(), 1, message.size(), out);
    std::fwrite("\r\n", 1, 2, out);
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
    for (int i = 0; i < digits; ++i) {
      const int digit = random.below(10);
      text += static_cast<char>('0' + digit);
    }
    return text;
  }
  const char* system_name() {
    const int which = random.below(6);
    return kSystems[which];
  }

  // One file sent or received at cps bytes a second; the clock moves by the
  // time the bytes take.
  void transfer(bool sending, int cps) {
    const int which = random.below(8);
    const std::string file = kFiles[which];
    const int size = 1000 + random.below(120000);
    const int seconds = size / cps;
    const std::string bytes = std::to_string(size);
    bink('*', std::string(sending ? "Sending " : "Receiving ") + file + "; " + bytes + " bytes, " +
                  std::to_string(seconds / 60 + 1) + " min.");
    const int blocks = random.below(6);
    for (int i = blocks; i > 0; --i) {
      const std::string block = number(4);
      bink(' ', "DirZap: block " + block + " ok");
    }
    clock.advance(seconds);
    const std::string efficiency = number(2);
    bink(' ', std::string(sending ? "CPS: " : "cps: ") + std::to_string(cps) + " (" + bytes +
                  " bytes)  Efficiency: " + efficiency + "%");
    bink(sending ? '+' : '*', std::string(sending ? "Sent-Zmodem " : "Received-Zmodem ") + file);
  }

  // A session from its CONNECT line on; its closing line gives the time
  // since then, as the mailer measures it.
  void session(const std::string& who, int cps) {
    const std::uint64_t connected = clock.elapsed;
    const char* name = system_name();
    bink('*', "Session with " + who + " " + name);
    const std::string sysop = number(3);
    bink(':', "SysOp: Operator " + sysop);
    const std::string serial = number(6);
    bink(':', "Using: dialer 2.60 " + serial);
    const std::string files = number(2);
    bink(':', "Remote has " + files + " files for us");
    const int transfers = 1 + random.below(8);
    for (int i = transfers; i > 0; --i) {
      const bool sending = random.chance(50);
      transfer(sending, cps);
    }
    if (random.chance(2)) {
      const int length = 200 + random.below(200);
      bink(' ', "Trace: " + std::string(static_cast<std::size_t>(length), 'x'));
    }
    const int closing = random.below(20);
    clock.advance(closing);
    bink(':', "Session With " + who + " Time: " + clock_text(clock.elapsed - connected));
  }

  void outbound_attempt() {
    pick_node();
    const std::string who = address();
    const char* name = system_name();
    bink('+', "Processing node " + who + " -- " + name);
    const std::string exchange = number(3);
    const std::string line_number = number(4);
    bink(' ', "Dialing 1-555-" + exchange + "-" + line_number);
    if (random.chance(10)) {
      const std::string dialed = number(7);
      bink(' ', "ATDT1555" + dialed);
    }
    const int outcome = random.below(100);
    if (outcome < 45) {
      const bool fast = random.chance(50);
      bink('#', std::string("CONNECT ") + (fast ? "14400/ARQ/V32" : "9600"));
      const int spread = random.below(300);
      session(who, (fast ? 1400 : 900) + spread);
    } else if (outcome < 70) {
      const bool upper = random.chance(50);
      bink('#', upper ? "BUSY" : "Busy");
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
    pick_node();
    bink('#', "CONNECT 14400/ARQ/V32");
    const int spread = random.below(300);
    session(address(), 1400 + spread);
  }

  void idle() {
    const int lines = random.below(14);
    for (int i = lines; i > 0; --i) {
      if (random.chance(70)) {
        const bool squash = random.chance(50);
        const std::string packets = number(3);
        line(' ', squash ? "SQSH" : "MAIL",
             "Squashing outbound mail for " + address() + " in " + packets + " packets");
      } else {
        const int hour = random.below(24);
        const int minute = random.below(60);
        char at[8];
        std::snprintf(at, sizeof at, "%02d:%02d", hour, minute);
        bink(' ', std::string("Waiting for calls; next event at ") + at);
      }
    }
    if (random.chance(1)) {
      // A line longer than one line read takes, as a runaway modem writes it.
      const int length = 260 + random.below(400);
      const std::string junk(static_cast<std::size_t>(length), 'z');
      std::fwrite(junk.data(), 1, junk.size(), out);
      std::fwrite("\r\n", 1, 2, out);
      written += junk.size() + 2;
    }
    const int pause = random.below(600);
    clock.advance(pause);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_log SIZE_MB SEED FILE\n");
    return 2;
  }
  const std::uint64_t size = std::strtoull(argv[1], nullptr, 10) * 1000000ull;
  Writer writer{std::fopen(argv[3], "wb"), Random::seeded(std::strtoull(argv[2], nullptr, 10)), {}};
  if (writer.out == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  static char buffer[1 << 20];
  std::setvbuf(writer.out, buffer, _IOFBF, sizeof buffer);
  writer.bink('+', "begin, version 2.60");
  while (writer.written < size) {
    writer.idle();
    const bool outbound = writer.random.chance(70);
    if (outbound) {
      writer.outbound_attempt();
    } else {
      writer.incoming_call();
    }
  }
  writer.bink('+', "end, version 2.60");
  return std::fclose(writer.out) == 0 ? 0 : 1;
}
