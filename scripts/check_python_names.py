#!/usr/bin/env python3
"""Fails when a Python script of the repo reads a name that is bound nowhere in its file
(no import, assignment, parameter, def or class), such as a constant whose import was lost.

A coarse check, without a linter to install: it catches the missing name before a Wine test
trips over it minutes into the run. Usage: check_python_names.py FILE..."""

import ast
import builtins
import sys


def unbound_names(path):
    tree = ast.parse(open(path, encoding="utf-8").read(), path)
    bound = set(dir(builtins)) | {"__file__", "__name__"}
    for node in ast.walk(tree):
        if isinstance(node, ast.Name) and isinstance(node.ctx, (ast.Store, ast.Del)):
            bound.add(node.id)
        elif isinstance(node, (ast.FunctionDef, ast.AsyncFunctionDef, ast.ClassDef)):
            bound.add(node.name)
        elif isinstance(node, ast.arg):
            bound.add(node.arg)
        elif isinstance(node, (ast.Import, ast.ImportFrom)):
            bound.update((alias.asname or alias.name).split(".")[0] for alias in node.names)
        elif isinstance(node, ast.ExceptHandler) and node.name:
            bound.add(node.name)
    return [(node.lineno, node.id) for node in ast.walk(tree)
            if isinstance(node, ast.Name) and isinstance(node.ctx, ast.Load)
            and node.id not in bound]


def main(paths):
    problems = [f"{path}:{line}: '{name}' is bound nowhere in the file"
                for path in paths for line, name in unbound_names(path)]
    print("\n".join(problems) or f"python names: {len(paths)} files, every name bound")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
