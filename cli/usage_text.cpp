#include "cli/usage_text.h"

namespace cli {

const char* UsageText() {
    return R"(Usage: promtool [--sim TYPE[:CHIPFILE]] [--direct] [--port ADDRESS [--raw]] [--fault FAULT[@N]] COMMAND ...

  devices         list the PROM types, one a line
  ports           list the machine's parallel ports: device, base address, the driver that
                  holds it (another holder makes the station's exclusive claim fail) and
                  whether this user may open it

Commands on the PROM in the programmer (each checks the programmer and identifies the PROM first):
  identify        show the PROM's type, size, word size, option bits and codes
  blank           blank check; exit status 1 when the PROM is not blank
  read FILE       read the PROM into FILE
  program FILE [--reset high|low] [--busy floating|pulldown] [--output serial|parallel] [--force]
                  program the PROM from FILE and the option bits asked for (busy and output on
                  XC17V16, XC17V08 and the X/EL types only; bits not asked for stay unprogrammed),
                  then verify it. A FILE that loads with a warning (cut short, bad checksums,
                  data beyond the PROM, no end record) is refused unless --force is given.
  verify FILE     compare the PROM with FILE
  inspect --read  read the PROM and tell what FPGA bitstream it holds (as inspect FILE below)
  produce IMAGE [--device NAME] [--reset ...] [--busy ...] [--output ...] [--log FILE.csv] [--count N] [--force]
                  a production run: for each part, asks for it (Enter; q or the end of the input
                  stops), identifies it, refuses a type other than NAME or the first part's,
                  blank checks it (a part that already holds IMAGE and these option bits passes
                  as it is; any other that is not blank fails), programs and verifies it. One
                  line per part, a summary at the end; --log appends a CSV row per part, --count
                  stops after N parts. With --sim each part is a fresh blank one, no operator
                  asked, and --count is needed. Exit status 0 only when every part passed.

Commands on files (the buffer is 0xFF before the file is loaded):
  convert IN OUT (--device NAME | --size BYTES)        load IN, save it as OUT, show the checksum
                  --swap-bits: save each byte's bits reversed, the other bit order (mends a file
                  that holds the bitstream's bytes as the FPGA takes them)
  checksum FILE (--device NAME | --size BYTES)         show the buffer's checksum
  dump FILE (--device NAME | --size BYTES) [--from OFFSET]
                  show the buffer in lines of 16 bytes, from the line holding OFFSET
  inspect FILE (--device NAME | --size BYTES)
                  tell what FPGA configuration bitstream the buffer holds: a sync word with
                  its IDCODE, packets and length, or a preamble with its length count; where
                  the erased end begins; whether the bitstream runs past the buffer's end.
                  Anything else is "No bitstream".
  checksum, dump and inspect also show the design name, FPGA part, date and time of a
  bitstream file (bit, rbt). A file that holds a bitstream in the other bit order (each byte
  as the FPGA takes it) is told with a warning wherever it loads; program and produce refuse
  it unless --force.

Cascades (PROMs in a chain, each part's /CEO enabling the next, one bitstream cut into their
slices in chain order):
  --chain TYPES   the chain's types in order, each optionally with *COUNT: XC17V16,XC17V08 or
                  XC17256D*3 (at most 64 parts). The buffer is the sum of the parts' sizes and
                  loads from and saves to one file with addresses from 0. convert, checksum,
                  dump and inspect take it in place of --device or --size (checksum and convert
                  also show each part's slice and checksum; inspect tells where the bitstream
                  ends across the parts and whether they seem out of order). --chain NAME, one
                  part, is --device NAME.
                  program, verify, read, blank and inspect --read walk the chain part by part
                  in chain order: "Insert part 2 of 3 (XC17256D) and press Enter" (q or the end
                  of the input stops; with --sim nothing is asked: the simulated socket takes
                  each part's PROM in turn). Each part is identified and refused before any
                  pulse when it is not its slot's type; program passes a part that already
                  holds its slice and option bits as it is, names a part that holds another
                  part's slice, and programs the one --reset on every part. --busy and
                  --output take one choice for every part that has the bit, or a place per
                  part in chain order (--busy pulldown,,floating), empty for a part left as
                  it is and for a part without the bit. The end tells each part's verdict and
                  its slice's checksum, then the chain's; a stop or a fault on a part ends the
                  run there.
                  read saves the whole chain's file; produce --chain counts whole chains, a
                  log row per part.
  --part K        with --chain: part K alone, the part in the socket, nothing asked; read
                  --part K saves that part's slice alone, from address 0
  split IMAGE OUT --chain TYPES [--force]
                  load IMAGE into the chain's buffer and write each part's slice to a file of
                  its own, from address 0: OUT-1.mcs, OUT-2.mcs, ... (the format from OUT's
                  name); refused where one of those files exists, unless --force
  join PART-FILE... OUT --chain TYPES
                  one file per part, in chain order, joined into OUT (replaced when it exists,
                  as convert's OUT is); a part file larger than its part is refused

File formats, chosen by the last three letters of the name: mcs and hex (Intel Hex),
exo (Motorola S-record), bin (binary); for loading only, bit and rbt (FPGA bitstream files:
the bitstream goes into the buffer with each byte's bits reversed, as the PROM shifts it out;
one larger than the buffer is refused, naming the types that would take it).

Scripting:
  --json                 devices, ports, identify, blank, read, verify, program, checksum and
                         inspect print one JSON object on standard output instead of their
                         texts, on failure too, with the same exit status (keys: see the README)
  -                      as a file name: standard input for a file that is read (program,
                         verify, checksum, dump, inspect, convert IN), standard output for one
                         that is written (read, convert OUT), with --format
                         mcs|hex|exo|bin|bit|rbt (bit and rbt for reading); the texts that would
                         go to standard output then go to standard error

Programmer:
  --sim TYPE[:CHIPFILE]  a simulated programmer holding a TYPE PROM. CHIPFILE keeps that PROM
                         between runs: created blank when missing, written back after the run.
                         With --chain, TYPE[:CHIPFILE],TYPE[:CHIPFILE],... one PROM per part:
                         the socket takes each part's as it is asked for (the last one for the
                         parts past them, so a wrong part can be put in on purpose).
  --direct               direct mode: the simulated port's registers are driven directly
                         (simulator only). Without it every access goes through the port driver.
  --port ADDRESS         the parallel port's base address: 0x378 (default), 0x278, 0x3BC, or
                         any other port the machine has (a PCI Express card's, such as 0xD010;
                         see 'promtool ports'), or usb for a USB parallel bridge (the port
                         driver only; usb2, usb3, ... for the others, in the order 'promtool
                         ports' lists them). Without --sim this is real hardware through the
                         port driver over Linux ppdev (/dev/parportN), claimed exclusively.
  --raw                  real hardware in direct mode: the port's registers are driven with the
                         processor's port instructions, no system call per access (root or the
                         CAP_SYS_RAWIO capability; refused elsewhere), on a port the kernel
                         lists, claimed through ppdev first.
  --fault FAULT[@N]      with --sim: a programmer fault from the start, or after N register
                         accesses: absent, flat-battery, no-pulse, endless-pulse, pulled (the
                         PROM is taken out of the socket), swapped (another PROM is put in its
                         place), port-lost (the PC's port stops answering), vanished (the port
                         card is gone: every register reads 0) or stall (the system holds
                         promtool for 0.1 to 50 ms now and then, as a busy PC does; repeatable
                         for one N). swapped[@N][:TYPE[:FILE]]: the PROM put in is of TYPE
                         (default: the --sim type), blank, or holding FILE (an image file by its
                         extension, otherwise a chip file of that type), its option bits
                         unprogrammed; the chip file of --sim is written back with it.

Ctrl-C (and SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPWR)
stops a part command at its next word or chunk with the socket powered off; a second Ctrl-C
ends promtool at once. Ctrl-Z (and a terminal's SIGTTIN and SIGTTOU) while the socket is
powered stops the command the same way, then suspends promtool. Programming first reads the
PROM and refuses a buffer that would need a programmed bit back (bits only go from 1 to 0),
before any pulse.

--help shows this text, --version the version.

Numbers may be decimal or hexadecimal with 0x.

Exit status: 0 success, 1 the operation failed, 2 usage error,
3 done, but a file loaded with a warning (convert, checksum, dump, inspect),
128 + the signal when one stopped the command: 130 Ctrl-C, 143 SIGTERM, 129 SIGHUP,
131 SIGQUIT, 138 SIGUSR1, 148 Ctrl-Z and 150 SIGTTOU (after the process was continued).
)";
}

}  // namespace cli
