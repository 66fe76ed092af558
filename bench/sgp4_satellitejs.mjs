// satellite.js on the element sets and times of bench_sgp4: one sample is a day of 1,440
// propagations, one per minute from START minutes after the epoch, on an orbit model built once.
// Usage: node sgp4_satellitejs.mjs SAMPLES NAME START LINE1 LINE2 [NAME START LINE1 LINE2 ...]
// Prints one line per set: "<name> <ns per day> <ns per day> ...".
const mod = await import('satellite.js');
const sat = mod.twoline2satrec ? mod : mod.default;

const samples = Number(process.argv[2]);
const args = process.argv.slice(3);
let sink = 0;
function day(rec, start) {
  for (let t = 0; t < 1440; t++) {
    const pv = sat.sgp4(rec, start + t);
    sink += pv.position.x;
  }
}
for (let i = 0; i + 3 < args.length; i += 4) {
  const name = args[i], start = Number(args[i + 1]);
  const rec = sat.twoline2satrec(args[i + 2], args[i + 3]);
  for (let w = 0; w < 50; w++) day(rec, start);  // let the JIT settle
  const times = [];
  for (let s = 0; s < samples; s++) {
    const t0 = process.hrtime.bigint();
    day(rec, start);
    times.push(Number(process.hrtime.bigint() - t0));
  }
  console.log(name + ' ' + times.join(' '));
}
if (!Number.isFinite(sink)) console.error('unexpected result');
