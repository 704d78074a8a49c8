// An OPC UA server for the tests: listens on 127.0.0.1 at the port given (0 takes a free one),
// prints "READY <port>" once it serves, and stops on SIGTERM or when its standard input closes.
//
// Objects folder:
//   Plant.Counter      Int32, counts up every 100 ms
//   Plant.Sine         Double, changes every 100 ms
//   Plant.Setpoint     Double, writable
//   Plant.Label        String, writable
//   Цех.Температура    Double, changes every 100 ms
"use strict";
const net = require("net");
const { OPCUAServer, DataType, Variant, StatusCodes } = require("node-opcua");

async function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

function addVariable(namespace, folder, name, dataType, initial, writable, tick) {
  let value = initial;
  const variable = namespace.addVariable({
    componentOf: folder,
    browseName: name,
    nodeId: `s=${folder.browseName.name}.${name}`,
    dataType,
    minimumSamplingInterval: 100,
    accessLevel: writable ? "CurrentRead | CurrentWrite" : "CurrentRead",
    userAccessLevel: writable ? "CurrentRead | CurrentWrite" : "CurrentRead",
    value: {
      get: () => new Variant({ dataType, value }),
      set: (variant) => {
        value = variant.value;
        return StatusCodes.Good;
      },
    },
  });
  if (tick) {
    setInterval(() => {
      value = tick(value);
      variable.touchValue();
    }, 100);
  }
  return variable;
}

async function main() {
  const requested = Number(process.argv[2] || 0);
  const port = requested || (await freePort());
  const server = new OPCUAServer({ port, hostname: "127.0.0.1", allowAnonymous: true, maxConnectionsPerEndpoint: 20 });
  await server.initialize();
  const namespace = server.engine.addressSpace.getOwnNamespace();
  const objects = server.engine.addressSpace.rootFolder.objects;
  const plant = namespace.addFolder(objects, { browseName: "Plant", nodeId: "s=Plant" });
  const shop = namespace.addFolder(objects, { browseName: "Цех", nodeId: "s=Цех" });
  const started = Date.now();
  addVariable(namespace, plant, "Counter", DataType.Int32, 0, false, (v) => v + 1);
  addVariable(namespace, plant, "Sine", DataType.Double, 0, false, () => Math.sin((Date.now() - started) / 1000));
  addVariable(namespace, plant, "Setpoint", DataType.Double, 10, true, null);
  addVariable(namespace, plant, "Label", DataType.String, "", true, null);
  addVariable(namespace, shop, "Температура", DataType.Double, 20, false, () => 20 + Math.random());
  await server.start();
  process.stdout.write(`READY ${port}\n`);
  const stop = async () => {
    await server.shutdown(0);
    process.exit(0);
  };
  process.on("SIGTERM", stop);
  process.stdin.on("end", stop);
  process.stdin.resume();
}

main().catch((error) => {
  process.stderr.write(`${error.stack || error}\n`);
  process.exit(1);
});
