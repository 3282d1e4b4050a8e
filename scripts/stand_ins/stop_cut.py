"""Runs a script (its path, then its arguments) as the interpreter runs it,
with a signal (its number first) sent to itself at the point named next:
"import M" as the script starts to import the module M, "end" as its
main() is done (its output written, the interpreter about to end), "exit"
at the last check before the process ends (the stop signals held),
"said" as main() is stood in for by one that writes a line to stdout and
returns (the line left in stdout's buffer), "last" in an action the
script does last (early_stop.last), which writes "a last action" to
stdout. Or,
with signal 0, main() stood in for by one that ends otherwise: "exits"
gives sys.exit() a text, "crashes" raises an exception, "opens too many"
opens files past a limit of 16 descriptors.

    stop_cut.py SIGNAL WHERE SCRIPT [ARG...]"""
import importlib.abc, os, runpy, sys
signum, where, script = int(sys.argv[1]), sys.argv[2], sys.argv[3]
sys.argv, sys.path[0] = sys.argv[3:], os.path.dirname(script)


def cut():
    os.kill(os.getpid(), signum)


if where.startswith("import "):
    class Cut(importlib.abc.MetaPathFinder):
        def find_spec(self, name, path, target=None):
            if name == where[len("import "):]:
                sys.meta_path.remove(self)
                cut()
            return None

    sys.meta_path.insert(0, Cut())
else:
    import _signal
    import early_stop
    run, sigpending = early_stop.run, _signal.sigpending

    def main_then_cut(main):
        try:
            return main()
        finally:
            cut()

    def cut_then_sigpending():
        cut()
        return sigpending()

    def crash():
        raise RuntimeError("a crash")

    def out_of_descriptors():
        import resource
        resource.setrlimit(resource.RLIMIT_NOFILE, (16, resource.getrlimit(resource.RLIMIT_NOFILE)[1]))
        files = []
        while True:
            files.append(open(os.devnull))

    if where == "end":
        early_stop.run = lambda main: run(lambda: main_then_cut(main))
    elif where == "said":
        early_stop.run = lambda main: run(lambda: main_then_cut(lambda: print("a line")))
    elif where == "last":
        early_stop.last(lambda: (print("a last action", flush=True), cut()))
    elif where == "exits":
        early_stop.run = lambda main: run(lambda: sys.exit("a text of sys.exit"))
    elif where == "crashes":
        early_stop.run = lambda main: run(crash)
    elif where == "opens too many":
        early_stop.run = lambda main: run(out_of_descriptors)
    else:
        _signal.sigpending = cut_then_sigpending
runpy.run_path(script, run_name="__main__")
