#!/usr/bin/env python3
"""Fails when the modules' include graph has a cycle.

A module is a folder with its own CMakeLists.txt under zelkor/ or game/; module A depends on
module B when a header or source of A (tests aside) includes a header of B. Every cycle is
printed with one include line per step, so the edge to cut is plain. With --report-only the
cycles are printed but the exit status stays 0.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def module_folders():
    folders = set()
    for top in ("zelkor", "game"):
        for folder, dirs, files in os.walk(os.path.join(ROOT, top)):
            dirs[:] = [d for d in dirs if d not in ("tests", "data")]
            if "CMakeLists.txt" in files:
                folders.add(os.path.relpath(folder, ROOT))
    return folders


def module_of(path, modules):
    # The innermost module folder that holds the file.
    folder = os.path.dirname(path)
    while folder:
        if folder in modules:
            return folder
        folder = os.path.dirname(folder)
    return None


def include_graph(modules):
    edges = {m: {} for m in modules}
    for module in modules:
        base = os.path.join(ROOT, module)
        for name in sorted(os.listdir(base)):
            if not name.endswith((".h", ".cpp")):
                continue
            source = os.path.join(module, name)
            with open(os.path.join(ROOT, source), encoding="utf-8") as f:
                text = f.read()
            for included in INCLUDE.findall(text):
                target = module_of(included, modules)
                if target and target != module and target not in edges[module]:
                    edges[module][target] = f'{source}: #include "{included}"'
    return edges


def cycles(edges):
    # Tarjan's strongly connected components; each component of two or more is a cycle.
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for v in sorted(edges):
        if v not in index:
            visit(v)
    return found


def main():
    report_only = "--report-only" in sys.argv[1:]
    modules = module_folders()
    edges = include_graph(modules)
    found = cycles(edges)
    for component in found:
        print("include cycle among: " + ", ".join(component))
        members = set(component)
        for m in component:
            for target, line in sorted(edges[m].items()):
                if target in members:
                    print(f"  {m} -> {target}   ({line})")
    if not found:
        print(f"module include graph: {len(modules)} modules, no cycle")
        return 0
    return 0 if report_only else 1


if __name__ == "__main__":
    sys.exit(main())
