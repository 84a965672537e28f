#!/usr/bin/env python3
"""Fails when the modules' include graph has a cycle.

A module is a folder with its own CMakeLists.txt under zelkor/ or game/; module A depends on
module B when a header or source of A (tests aside) includes a header of B. Every cycle is
printed with one include line per step, so the edge to cut is plain.

The game's modules are also held to their layers (GAME_LAYERS): a module may include modules of
lower layers only, never one of its own layer or above, so the rule book cannot come to lean on
the scene, the overlays or the running game. Every include that breaks a layer is printed too.
With --report-only the findings are printed but the exit status stays 0.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)

# The game's modules from the bottom up; the modules of one layer stand side by side and do not
# include each other.
GAME_LAYERS = [
    ["game/tessaglobe_core", "game/tessaglobe_words", "game/tessaglobe_pedagogy"],
    ["game/tessaglobe_app/rules"],
    ["game/tessaglobe_app/board3d", "game/tessaglobe_app/overlays", "game/tessaglobe_app/tutorial"],
    ["game/tessaglobe_app/content"],
    ["game/lexorb"],
]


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


def layer_breaks(edges):
    # Every include from a game module into one of its own layer or above, as (from, to, line).
    layer = {m: i for i, members in enumerate(GAME_LAYERS) for m in members}
    breaks = []
    for module in sorted(edges):
        if module not in layer:
            continue
        for target, line in sorted(edges[module].items()):
            if target in layer and layer[target] >= layer[module]:
                breaks.append((module, target, line))
    return breaks


def main():
    report_only = "--report-only" in sys.argv[1:]
    modules = module_folders()
    missing = [m for members in GAME_LAYERS for m in members if m not in modules]
    for m in missing:
        print(f"layer list names {m}, which is no module")
    edges = include_graph(modules)
    found = cycles(edges)
    breaks = layer_breaks(edges)
    for module, target, line in breaks:
        print(f"layer broken: {module} -> {target}   ({line})")
    for component in found:
        print("include cycle among: " + ", ".join(component))
        members = set(component)
        for m in component:
            for target, line in sorted(edges[m].items()):
                if target in members:
                    print(f"  {m} -> {target}   ({line})")
    if not found and not breaks and not missing:
        print(f"module include graph: {len(modules)} modules, no cycle, game layers kept")
        return 0
    return 0 if report_only else 1


if __name__ == "__main__":
    sys.exit(main())
