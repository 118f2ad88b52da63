#!/bin/sh
# Remakes the seeds of the launcher's page target in fuzz/corpus/launcher_page. The first byte
# picks the kind of pictures (0 all, 1 GIF, 2 JPG, 3 PNG; +4: links must hold "html"). Run by
# hand from the project's root; the corpus is kept in the tree.
set -eu
corpus=fuzz/corpus/launcher_page
mkdir -p "$corpus"
{
  printf '\000https://example.org/dir/page.html\n@@piece@@\nVersion:\n@@piece@@\n[\n@@piece@@\n]\n@@piece@@\n'
  printf '<html><body>Version: [19.7] <IMG src="/logo.png"><img SRC="pics/a.gif">\n'
  printf '<img src="https://cdn.example/b.jpg"> <a href="/download">get</a>\n'
  printf '<A HREF=next.html>next</A> <a href="https://example.org/x">x</a></body></html>\n'
} >"$corpus/page_with_delimiters"
printf '\004<html><head><title>t</title></head><body><img alt="none"><img src="b.png"><IMG<IMG SRC="c.png"><img src="d>e.png"><a name="top">top</a><abbr title="t">t</abbr><a href="x.html">x</a><A<A HREF=y.html>y</A></body></html>\n' \
  >"$corpus/tags_without_attributes"
python3 -c "import sys; sys.stdout.buffer.write(b'\0' + b'<IMG' * 2000 + b'SRC=\"' + b'x' * 200 + b'\">')" \
  >"$corpus/img_tags_inside_one_tag"
