// satellite.js on the element sets and times of bench_sgp4: one sample is a day of 1,440
// propagations, one per minute from the epoch, on an orbit model built once.
// Usage: node sgp4_satellitejs.mjs SAMPLES LINE1 LINE2 [LINE1 LINE2 ...]
// Prints one line per element set: "<satnum> <ns per day> <ns per day> ...".
const mod = await import('satellite.js');
const sat = mod.twoline2satrec ? mod : mod.default;

const samples = Number(process.argv[2]);
const lines = process.argv.slice(3);
let sink = 0;
function day(rec) {
  for (let t = 0; t < 1440; t++) {
    const pv = sat.sgp4(rec, t);
    sink += pv.position.x;
  }
}
for (let i = 0; i + 1 < lines.length; i += 2) {
  const rec = sat.twoline2satrec(lines[i], lines[i + 1]);
  for (let w = 0; w < 50; w++) day(rec);  // let the JIT settle
  const times = [];
  for (let s = 0; s < samples; s++) {
    const start = process.hrtime.bigint();
    day(rec);
    times.push(Number(process.hrtime.bigint() - start));
  }
  console.log(rec.satnum + ' ' + times.join(' '));
}
if (!Number.isFinite(sink)) console.error('unexpected result');
