#!/usr/bin/env python3
"""Writes the seed inputs of every fuzz target into OUT/<target>/: the sample
medium's files and the texts of the host tests' fixtures, in each target's
input form (see the comment at the top of tests/fuzz/fuzz_<target>.cpp)."""
import hashlib
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def unescape(text):
    out = bytearray()
    i = 0
    while i < len(text):
        c = text[i]
        if c != '\\':
            out += c.encode('utf-8')
            i += 1
            continue
        n = text[i + 1]
        if n == 'x':
            digits = re.match(r'[0-9a-fA-F]{1,2}', text[i + 2:]).group(0)
            out.append(int(digits, 16))
            i += 2 + len(digits)
        elif n in '01234567':
            digits = re.match(r'[0-7]{1,3}', text[i + 1:]).group(0)
            out.append(int(digits, 8) & 0xFF)
            i += 1 + len(digits)
        else:
            out += {'n': b'\n', 'r': b'\r', 't': b'\t', '\\': b'\\', '"': b'"', "'": b"'"}.get(n, n.encode())
            i += 2
    return bytes(out)


def literals(*paths):
    """Every string literal of the files, adjacent ones joined as C joins them."""
    found = []
    for path in paths:
        source = (ROOT / path).read_text(encoding='utf-8', errors='replace')
        for run in re.finditer(r'(?:"(?:[^"\\\n]|\\.)*"\s*)+', source):
            found.append(b''.join(unescape(m.group(1)) for m in LITERAL.finditer(run.group(0))))
    return found


def read(path):
    return (ROOT / path).read_bytes()


def write(out, target, inputs):
    folder = out / target
    folder.mkdir(parents=True, exist_ok=True)
    for data in inputs:
        (folder / hashlib.sha1(data).hexdigest()).write_bytes(data)


def main():
    out = pathlib.Path(sys.argv[1])
    ini = read('medium/setupNT.ini')
    driver_inf = read('medium/driver/wemdisp.inf')
    # The end-to-end answer files are UTF-8 and handed to setup in the run's
    # code page, as tests/e2e/scenario.sh does.
    answers = [p.read_text(encoding='utf-8').encode('cp932' if p.stem == 'japanese' else 'cp1252')
               for p in sorted((ROOT / 'tests/e2e/answers').glob('*.ini'))]
    answers.append(read('medium/answers/demo.ini'))

    inf_texts = [t for t in literals('tests/host/mssetup/setupnt_ini_test.cpp',
                                     'tests/host/mssetup/session_test.cpp',
                                     'tests/host/mssetup/copy_list_test.cpp') if b'[' in t]
    write(out, 'inf_reader', [ini] + inf_texts)

    answer_texts = [t for t in literals('tests/host/mssetup/answer_file_test.cpp',
                                        'tests/host/mssetup/session_test.cpp') if b'[' in t]
    write(out, 'answer_file', answers + answer_texts)

    command_texts = [t for t in literals('tests/host/mssetup/command_line_test.cpp',
                                         'tests/host/mssetup/session_test.cpp') if b'/' in t]
    write(out, 'command_line', command_texts)

    folders = [t for t in literals('tests/host/mssetup/valid_dir_test.cpp',
                                   'tests/host/spine/paths_events_test.cpp') if t]
    names = [b'dispcpl.exe', b'readme.txt', b'\x95\x5c.txt', b'con.txt']
    write(out, 'valid_dir', [bytes([cp]) + f + b'\f' + n
                             for cp in (0, 1) for f in folders for n in names[:2]] +
          [b'\x01C:\\Tools\f' + n for n in names])
    write(out, 'paths', [bytes([cp]) + f for cp in (0, 1) for f in folders])

    rules = literals('tests/host/install_engine/install_rules_test.cpp')
    paths = [t for t in rules if b'\\' in t][:40]
    shell = [t for t in rules if b'\\' not in t and 0 < len(t) < 40][:40]
    write(out, 'install_rules',
          [bytes([cp, 0x39, 0x30, 0, 40, 7, 3, 2]) + p + b'\f' + s + b'\f' +
           b'C:\\Program Files\\Util\\util.exe /x\fC:\\Program Files\\Util\\util.exe'
           for cp in (0, 1) for p, s in zip(paths, shell + shell)])

    fixture_inf = literals('tests/host/driver/driver_fixture.cpp', 'tests/host/full_flow/full_flow_test.cpp')
    driver_texts = [t for t in fixture_inf if b'[Version]' in t]
    write(out, 'driver', [bytes([f, c, 1, 0]) + t for t in [driver_inf] + driver_texts
                          for f, c in ((0, 0), (0x40, 0), (0x02, 0), (0, 5), (0x80, 12))])

    write(out, 'setup_flow', [bytes([f]) + ini + b'\f' + a + b'\f' + inf
                              for a in answers for f in (0, 1)
                              for inf in (driver_inf,)] +
          [bytes([0x04]) + ini + b'\f' + answers[0] + b'\f'])

    # Records as setup writes them, and as the tests edit them.
    records = [t for t in literals('tests/host/uninstall/uninstall_run_test.cpp',
                                   'tests/host/uninstall/uninstall_rules_test.cpp',
                                   'tests/host/utility/install_record_test.cpp') if b'[' in t]
    place = b'[place]\r\nuninstaller=C:\\Program Files\\Display Utility\\wemunins.exe\r\n'
    sample = (place + b'[files]\r\n1=C:\\Program Files\\Display Utility\\dispcpl.exe|id '
              b'C:\\PROGRAM FILES\\DISPLAY UTILITY\\DISPCPL.EXE\r\n'
              b'2=C:\\windows\\disptray.ini|id C:\\WINDOWS\\DISPTRAY.INI\r\n'
              b'3=C:\\windows\\win.ini|id C:\\WINDOWS\\WIN.INI\r\n'
              b'[folders]\r\n1=C:\\Program Files\\Display Utility\r\n'
              b'[group]\r\nname=Display Utility\r\nitem1=Read Me\r\n'
              b'[logon]\r\nname=Other\r\ncommand=C:\\other.exe\r\n')
    write(out, 'uninstall_record', [bytes([cp]) + r for cp in (0, 1)
                                    for r in [sample] + [place + t for t in records]])


if __name__ == '__main__':
    main()
