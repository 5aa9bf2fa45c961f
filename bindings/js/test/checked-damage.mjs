// Damage to checked texts for the tests of the package and of the page: words changed, lost or
// added line by line, and the corrections the program's -V lists for them.

// Damage to a checked text, line by line (the first line is 1): a word changed, lost or added.
export function damaged(text, changes) {
  const lines = text.split('\n');
  for (const [line, change] of changes) {
    const words = lines[line - 1].split(' ');
    if (change === 'change') words[1] = words[1] === 'zebra' ? 'yak' : 'zebra';
    if (change === 'lose') words.splice(2, 1);
    if (change === 'add') words.splice(1, 0, 'aardvark');
    lines[line - 1] = words.join(' ');
  }
  return lines.join('\n');
}

// The program's -V lines for each correction, as { line, found, corrected }.
export function programCorrections(stderr) {
  const made = [];
  for (const said of stderr.split('\n')) {
    let m;
    if ((m = /^Word "(.*)" on line (\d+) corrected to "(.*)"\.$/.exec(said))) made.push({ line: +m[2], found: m[1], corrected: m[3] });
    else if ((m = /^A word missing on line (\d+) restored as "(.*)"\.$/.exec(said))) made.push({ line: +m[1], found: '', corrected: m[2] });
    else if ((m = /^Word "(.*)" on line (\d+) dropped\.$/.exec(said))) made.push({ line: +m[2], found: m[1], corrected: '' });
  }
  return made;
}
